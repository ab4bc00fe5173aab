import type { PpvHint } from "../service";
import { confidenceIcon, confidencePercent, confidencePillClasses, type Confidence } from "./panelTexts";

interface Props {
  ppv: PpvHint | null;
  confidence: Confidence | null;
}

/** The service's hints above the drafts: a ppv moment, or else the confidence and the fan's tier. */
export function HintPills({ ppv, confidence }: Props) {
  if (ppv?.recommended === true) {
    return (
      <div className="panel-pills">
        <span className="pill-glass pill-glass-ember" data-pill="ppv">
          <span className="icon-circle">$</span>
          ppv moment
          {ppv.suggested_label ? <b>{ppv.suggested_label}</b> : null}
        </span>
        {ppv.reason ? (
          <span className="panel-ppv-reason" title={ppv.reason}>
            {ppv.reason}
          </span>
        ) : null}
      </div>
    );
  }
  const fanTier = ppv?.fan_tier;
  if (!confidence && !fanTier) return null;
  return (
    <div className="panel-pills">
      {confidence && <ConfidencePill confidence={confidence} />}
      {fanTier ? (
        <span className="pill-glass pill-glass-mute" data-pill="fan-tier">
          <span className="icon-dashed" />
          {`fan ${fanTier}`}
        </span>
      ) : null}
    </div>
  );
}

function ConfidencePill({ confidence }: { confidence: Confidence }) {
  const icon = confidenceIcon(confidence.label);
  return (
    <span className={confidencePillClasses(confidence.label)} data-pill="confidence">
      <span className={icon.ring}>{icon.glyph}</span>
      <span>{confidence.label || "—"}</span>
      <span>{confidencePercent(confidence.score)}</span>
    </span>
  );
}
