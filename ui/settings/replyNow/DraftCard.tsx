import type { ReactNode } from "react";

interface DraftCardProps {
  header: ReactNode;
  rows: number;
  placeholder: string;
  draft: string;
  onDraft: (text: string) => void;
  note?: string;
  cancelLabel: string;
  onCancel: () => void;
  submitLabel: string;
  /** The submitted draft is being used: the submit button takes no click. */
  busy?: boolean;
  /** Only called for a draft that is not blank. */
  onSubmit: () => void;
}

/** A white card with a text field that takes the focus, and cancel / submit buttons. */
export function DraftCard(p: DraftCardProps) {
  return (
    <div className="reply-now-card">
      {p.header}
      <textarea
        className="field-input"
        rows={p.rows}
        autoFocus
        placeholder={p.placeholder}
        value={p.draft}
        onChange={(e) => p.onDraft(e.target.value)}
      />
      {p.note && <p className="card-note">{p.note}</p>}
      <div className="card-buttons">
        <button type="button" className="small-button" onClick={p.onCancel}>
          {p.cancelLabel}
        </button>
        <button
          type="button"
          className="primary-button"
          disabled={p.busy === true || p.draft.trim() === ""}
          aria-busy={p.busy === true}
          onClick={p.onSubmit}
        >
          {p.submitLabel}
        </button>
      </div>
    </div>
  );
}
