import { useEffect, useState } from "react";
import { invoke, listen } from "../../native";
import "./automation.css";

/** The countdown text before an automatic Return. */
export const countdownText = (seconds: number) => `sending in ${seconds}\u2026 esc to cancel`;

/**
 * The Esc window of an automatic send, as the native side counts it down: shown whichever
 * path sent (a click, auto-reply, Reply now), with a "cancel" that stops the Return.
 */
export function SendCountdownBar() {
  const [secondsLeft, setSecondsLeft] = useState<number | null>(null);
  useEffect(() => listen("send://countdown", (payload) => setSecondsLeft(payload?.secondsLeft ?? null)), []);
  if (secondsLeft === null) return null;
  return (
    <div className="send-countdown" role="status">
      <span className="send-countdown-text">{countdownText(secondsLeft)}</span>
      <button type="button" className="send-countdown-cancel" onClick={() => void invoke("cancel_send").catch(() => undefined)}>
        cancel
      </button>
    </div>
  );
}
