import { useState } from "react";
import { errorText } from "../../native";
import type { Config } from "../../store";
import { switchMode } from "./modes";
import "./automation.css";

export type AutoWatchDialogPage = "closed" | "consent" | "confirmAutoSend";

interface Props {
  page: AutoWatchDialogPage;
  /** The settings window's working record. */
  record: Config;
  /** Stores the whole record as the window's record; rejects when the store fails. */
  saveRecord(record: Config): Promise<void>;
  onPageChange(page: AutoWatchDialogPage): void;
  onClose(): void;
}

/** The consent sheet in front of auto-watch; remounted at each opening, so the box starts from `autoSend`. */
export function AutoWatchDialog(props: Props) {
  if (props.page === "closed") return null;
  return <DialogSheet {...props} page={props.page} />;
}

function DialogSheet({ page, record, saveRecord, onPageChange, onClose }: Props & { page: "consent" | "confirmAutoSend" }) {
  const [alsoSend, setAlsoSend] = useState(record.autoSend === true);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  // A failed store keeps the dialog open, with the reason.
  const storeAutoSend = async (autoSend: boolean): Promise<boolean> => {
    try {
      await saveRecord({ ...record, autoSend });
      return true;
    } catch (error) {
      setFailure(errorText(error));
      return false;
    }
  };

  const run = async (action: () => Promise<boolean>) => {
    setBusy(true);
    setFailure(null);
    const done = await action();
    setBusy(false);
    if (done) onClose();
  };

  const turnOn = async (): Promise<boolean> => {
    await switchMode("infloww", true);
    if (alsoSend && record.autoSend !== true) {
      onPageChange("confirmAutoSend");
      return false;
    }
    if (!alsoSend && record.autoSend === true) return storeAutoSend(false);
    return true;
  };

  return (
    <div className="dialog-scrim">
      <div className="dialog-sheet" role="dialog" aria-modal="true" aria-labelledby="auto-watch-title">
        {page === "consent" ? (
          <>
            <h2 id="auto-watch-title" className="dialog-title display">
              Auto-watch Infloww?
            </h2>
            <p className="dialog-text">
              parleybird will read every new fan message and type a draft reply into the Infloww chat composer. You
              still press <kbd className="dialog-key">Enter</kbd> to send it — nothing leaves your computer without
              your final tap.
            </p>
            <div className="dialog-check">
              <label className="dialog-check-label">
                <input
                  type="checkbox"
                  checked={alsoSend}
                  aria-describedby="auto-send-note"
                  onChange={(event) => setAlsoSend(event.target.checked)}
                />
                Also auto-send (press Enter for me)
              </label>
              <div id="auto-send-note" className="dialog-note">
                Full autopilot. Replies go out without your final review. You can switch this back off any time.
              </div>
            </div>
            <div className="dialog-buttons">
              <button type="button" className="dialog-button" disabled={busy} onClick={onClose}>
                Cancel
              </button>
              <button
                type="button"
                className="dialog-button primary"
                disabled={busy}
                onClick={() => void run(turnOn)}
              >
                {alsoSend ? "Continue →" : "Turn on auto-watch"}
              </button>
            </div>
          </>
        ) : (
          <>
            <h2 id="auto-watch-title" className="dialog-title display">
              Confirm full autopilot
            </h2>
            <p className="dialog-text">
              Auto-send means parleybird will press <kbd className="dialog-key">Enter</kbd> on every reply without your
              review.
            </p>
            <p className="dialog-text">
              Some messages will go out that you might not have sent. Make sure your voice config is dialed in first.
            </p>
            <div className="dialog-amber">You can disable auto-send at any time from Advanced settings.</div>
            <div className="dialog-buttons">
              <button
                type="button"
                className="dialog-button"
                disabled={busy}
                onClick={() => void run(() => storeAutoSend(false))}
              >
                Type only
              </button>
              <button
                type="button"
                className="dialog-button autopilot"
                disabled={busy}
                onClick={() => void run(() => storeAutoSend(true))}
              >
                Yes, full autopilot
              </button>
            </div>
          </>
        )}
        {failure !== null && <div className="automation-failure">{`failed — ${failure}`}</div>}
      </div>
    </div>
  );
}
