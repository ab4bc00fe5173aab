import type { Variant } from "../service";
import { draftNumber } from "./panelTexts";

interface Props {
  variant: Variant;
  index: number;
  pasted: boolean;
  /** A paste of this draft is running. */
  pasting: boolean;
  /** A paste of any draft is running: the card takes no click. */
  disabled: boolean;
  onPaste(variant: Variant, index: number): void;
}

export function DraftCard({ variant, index, pasted, pasting, disabled, onPaste }: Props) {
  return (
    <button
      type="button"
      className="panel-draft no-drag"
      disabled={disabled}
      aria-busy={pasting}
      onClick={() => onPaste(variant, index)}
    >
      <span className="panel-draft-number">{draftNumber(index)}</span>
      <span className="panel-draft-body">
        <span className="panel-draft-text">{variant.text}</span>
        {variant.source === "offline" && (
          <span className="panel-draft-offline" title="written by the offline composer, not the language model">
            offline
          </span>
        )}
        {pasting ? (
          <span className="panel-draft-pasted">pasting into Infloww…</span>
        ) : pasted ? (
          <span className="panel-draft-pasted">pasted into Infloww ✓</span>
        ) : (
          <span className="panel-draft-hint">click to paste</span>
        )}
      </span>
    </button>
  );
}
