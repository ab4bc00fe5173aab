import type { Variant } from "../service";
import { draftNumber } from "./panelTexts";

interface Props {
  variant: Variant;
  index: number;
  pasted: boolean;
  onPaste(variant: Variant, index: number): void;
}

export function DraftCard({ variant, index, pasted, onPaste }: Props) {
  return (
    <button type="button" className="panel-draft no-drag" onClick={() => onPaste(variant, index)}>
      <span className="panel-draft-number">{draftNumber(index)}</span>
      <span className="panel-draft-body">
        <span className="panel-draft-text">{variant.text}</span>
        {pasted ? (
          <span className="panel-draft-pasted">pasted into Infloww ✓</span>
        ) : (
          <span className="panel-draft-hint">click to paste</span>
        )}
      </span>
    </button>
  );
}
