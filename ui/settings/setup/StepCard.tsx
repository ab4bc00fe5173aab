interface StepCardProps {
  step: string;
  title: string;
  copy: string;
  tag: string;
  done: boolean;
  actionLabel: string;
  actionDisabled: boolean;
  onAction: () => void;
}

export function StepCard(p: StepCardProps) {
  return (
    <section className={`step-card${p.done ? " done" : ""}`} aria-label={p.title}>
      <span className="step-badge">{p.done ? "✓" : p.step}</span>
      <div className="step-body">
        <div className="step-head">
          <h2 className="step-title">{p.title}</h2>
          <span className="step-tag caps">{p.tag}</span>
        </div>
        <p className="step-copy">{p.copy}</p>
      </div>
      <button type="button" className="step-action" disabled={p.actionDisabled} onClick={p.onAction}>
        {p.actionLabel}
      </button>
    </section>
  );
}
