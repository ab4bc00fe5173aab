import { useEffect, useState } from "react";
import { loadAutomationCounts, type AutomationCounts } from "../../store/automationCounts";

/** What the automation did for this creator, as counted by this app (not the service). */
export function AutomationCountsRow({ creatorId }: { creatorId: string }) {
  const [counts, setCounts] = useState<AutomationCounts | null>(null);
  useEffect(() => {
    let gone = false;
    loadAutomationCounts(creatorId).then(
      (answer) => !gone && setCounts(answer),
      () => !gone && setCounts(null),
    );
    return () => {
      gone = true;
    };
  }, [creatorId]);
  if (counts === null) return null;
  const tiles = [
    { label: "auto-sent", value: counts.sent, note: "no key press" },
    { label: "held", value: counts.held, note: "left for review" },
    { label: "cancelled", value: counts.cancelled, note: "stopped with esc" },
  ];
  return (
    <div className="stats-grid" aria-label="automation on this computer">
      {tiles.map((tile) => (
        <div key={tile.label} className="stats-tile">
          <div className="tile-label caps">{tile.label}</div>
          <div className="tile-value">{tile.value}</div>
          <div className="tile-note">{tile.note}</div>
        </div>
      ))}
    </div>
  );
}
