import type { Drip } from "../../service";

export type DripAction = "paste" | "dismiss";

interface DripCardProps {
  drip: Drip;
  running: DripAction | undefined;
  /** An opener paste is running somewhere in the queue. */
  pasteLocked: boolean;
  onPaste: (text: string) => void;
  onDismiss: () => void;
}

const strongBuckets = new Set(["7d", "14d"]);

export function DripCard({ drip, running, pasteLocked, onPaste, onDismiss }: DripCardProps) {
  const busy = running !== undefined;
  return (
    <article className={`drip-card${busy ? " busy" : ""}`} aria-busy={busy}>
      <header className="drip-head">
        <span className="drip-name">{drip.display_name || drip.fan_id}</span>
        <span className={`chip${strongBuckets.has(String(drip.bucket)) ? " strong" : ""}`}>
          {drip.dormancy_days}d silent
        </span>
        {drip.spend_tier === "whale" && <span className="chip accent">whale</span>}
        {drip.language && drip.language !== "en" && <span className="chip">{drip.language}</span>}
        <button type="button" className="dismiss-link" disabled={busy} onClick={onDismiss}>
          dismiss
        </button>
      </header>
      {running === "paste" && <p className="drip-pasting">pasting into Infloww…</p>}
      {(drip.variants ?? []).map((text, i) => (
        <button
          key={i}
          type="button"
          className="opener-button"
          title="tap to paste into Infloww"
          disabled={busy || pasteLocked}
          onClick={() => onPaste(text)}
        >
          {text}
        </button>
      ))}
    </article>
  );
}
