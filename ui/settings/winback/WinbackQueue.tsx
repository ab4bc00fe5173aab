import { useEffect, useRef, useState } from "react";
import { useBusyGuard } from "../../app/busyGuard";
import { errorText, invoke } from "../../native";
import { dismissDrip, listWinbackDrips, markDripSent, scanWinback, type Drip } from "../../service";
import type { Config } from "../../store";
import { DripCard, type DripAction } from "./DripCard";

export const WINBACK_REFRESH_MS = 30_000;
export const SCAN_NEEDS_ACCOUNT = "scanning needs an account: set one up under account above";

function statusCaption(drips: Drip[] | null): string {
  if (drips === null) return "loading…";
  return drips.length === 0 ? "no pending drips" : `${drips.length} pending`;
}

/** Dormant fans with ready openers: paste one into Infloww, or dismiss the drip. */
export function WinbackQueue({ record }: { record: Config }) {
  const [drips, setDrips] = useState<Drip[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [scanning, setScanning] = useState(false);
  const [running, setRunning] = useState<Record<string, DripAction>>({});
  // One opener paste at a time across the queue: a second click while one runs would paste twice.
  const pasting = useBusyGuard();
  const { creatorId, token } = record;

  // Loads read the record as it stands, so a refresh after an edit of the base URL goes to the new one.
  const current = useRef(record);
  useEffect(() => {
    current.current = record;
  });

  const load = () => {
    const target = current.current;
    return listWinbackDrips(target, target.creatorId).then(
      (list) => {
        // An answer for a creator that is no longer selected is dropped.
        if (current.current.creatorId !== target.creatorId) return;
        setError(null);
        setDrips(list);
      },
      (failure: unknown) => setError(errorText(failure)),
    );
  };

  useEffect(() => {
    if (creatorId === "" || token === "") return;
    void load();
    const timer = setInterval(() => void load(), WINBACK_REFRESH_MS);
    return () => clearInterval(timer);
  }, [creatorId, token]);

  const mark = (id: string, action: DripAction | null) =>
    setRunning((now) => {
      const rest = Object.fromEntries(Object.entries(now).filter(([key]) => key !== id));
      return action === null ? rest : { ...rest, [id]: action };
    });
  const remove = (id: string) => setDrips((now) => (now ?? []).filter((d) => String(d.id) !== id));

  const scan = async () => {
    setScanning(true);
    setError(null);
    try {
      await scanWinback(record, creatorId, { max: 5 });
      await load();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setScanning(false);
    }
  };

  const paste = async (drip: Drip, text: string) => {
    const id = String(drip.id);
    mark(id, "paste");
    try {
      // Reported as our own before the paste, so no watcher drafts a reply to our opener.
      await invoke("note_self_reply", { text }).catch(() => undefined);
      await invoke("paste_text", { text, alsoSend: false, targetApp: "Infloww", replaceExisting: true });
      await markDripSent(record, id, text);
      remove(id);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      mark(id, null);
    }
  };

  const dismiss = async (drip: Drip) => {
    const id = String(drip.id);
    mark(id, "dismiss");
    try {
      await dismissDrip(record, id);
      remove(id);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      mark(id, null);
    }
  };

  if (creatorId === "") return <p className="view-note">pick a creator first</p>;
  const shown = token === "" ? null : drips;
  const noAccount = token === "";

  return (
    <div className="winback">
      <div className="winback-status">
        <span className="status-caption caps">{statusCaption(shown)}</span>
        <button
          type="button"
          className="small-button"
          disabled={scanning || noAccount}
          aria-busy={scanning}
          aria-describedby={noAccount ? "winback-scan-hint" : undefined}
          onClick={() => void scan()}
        >
          {scanning ? "scanning…" : "scan now"}
        </button>
      </div>
      {noAccount && (
        <p id="winback-scan-hint" className="view-note">
          {SCAN_NEEDS_ACCOUNT}
        </p>
      )}
      {error !== null && <p className="error-text">{error}</p>}
      {shown !== null && shown.length === 0 && (
        <div className="winback-empty">
          <p>
            no dormant fans queued. tap{" "}
            <button type="button" className="chip-button" disabled={scanning} onClick={() => void scan()}>
              scan now
            </button>{" "}
            to look for fans silent 7-90 days.
          </p>
          <p className="winback-empty-note">(scans run automatically once a day)</p>
        </div>
      )}
      {(shown ?? []).map((drip) => (
        <DripCard
          key={String(drip.id)}
          drip={drip}
          running={running[String(drip.id)]}
          pasteLocked={pasting.busy}
          onPaste={(text) => void pasting.run(() => paste(drip, text))}
          onDismiss={() => void dismiss(drip)}
        />
      ))}
    </div>
  );
}
