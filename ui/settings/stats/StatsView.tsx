import { useEffect, useEffectEvent, useState } from "react";
import { errorText } from "../../native";
import { getStats, type CreatorStats } from "../../service";
import type { Config } from "../../store";
import { AutomationCountsRow } from "./AutomationCountsRow";
import { statsTiles } from "./statsTiles";

/** The creator's six counters; reloads when the creator or the key changes, saved or not. */
export function StatsView({ record }: { record: Config }) {
  const [stats, setStats] = useState<CreatorStats | null>(null);
  const [error, setError] = useState<string | null>(null);
  const { creatorId, token } = record;

  // The error stays on show until a later load succeeds.
  const load = useEffectEvent((isGone: () => boolean) => {
    getStats(record, creatorId).then(
      (answer) => {
        if (isGone()) return;
        setError(null);
        setStats(answer);
      },
      (failure: unknown) => !isGone() && setError(errorText(failure)),
    );
  });

  useEffect(() => {
    if (creatorId === "" || token === "") return;
    let gone = false;
    load(() => gone);
    return () => {
      gone = true;
    };
  }, [creatorId, token]);

  if (creatorId === "") return <p className="view-note">pick a creator first</p>;
  if (error !== null) return <p className="error-text">{error}</p>;
  if (token === "" || stats === null) return <p className="view-loading">loading...</p>;

  return (
    <>
      <div className="stats-grid">
        {statsTiles(stats).map((tile) => (
          <div key={tile.label} className="stats-tile">
            <div className="tile-label caps">{tile.label}</div>
            <div className={`tile-value${tile.accent ? " accent-text" : ""}`}>{tile.value}</div>
            <div className="tile-note">{tile.note}</div>
          </div>
        ))}
      </div>
      <AutomationCountsRow creatorId={creatorId} />
    </>
  );
}
