export function ErrorBox({ text }: { text: string }) {
  return (
    <div className="panel-error" role="alert">
      <div className="panel-error-title caps">error</div>
      <div className="panel-error-text">{text}</div>
    </div>
  );
}
