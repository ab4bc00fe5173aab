export function LoadingCards() {
  return (
    <div className="panel-loading" aria-busy="true">
      {[0, 1, 2].map((i) => (
        <div key={i} className="panel-card-placeholder">
          <div className="panel-bar pulse" style={{ width: "75%" }} />
          <div className="panel-bar pulse" style={{ width: "50%" }} />
        </div>
      ))}
    </div>
  );
}
