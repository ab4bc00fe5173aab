import { switchMode, useReportedMode } from "./modes";
import "./automation.css";

const AUTO_WATCH_POLL_MS = 1500;

interface Props {
  /** Called on a click while auto-watch is off: the window opens the consent dialog. */
  onAsk(): void;
}

export function AutoWatchButton({ onAsk }: Props) {
  const [on, show] = useReportedMode("infloww", AUTO_WATCH_POLL_MS);
  const click = () => {
    if (!on) {
      onAsk();
      return;
    }
    show(false);
    void switchMode("infloww", false);
  };
  return (
    <button type="button" className={on ? "auto-watch on" : "auto-watch"} onClick={click}>
      <span className="auto-watch-title">{on ? "Auto-watch is on" : "Turn on auto-watch"}</span>
      <span className="auto-watch-state caps">
        {on && <span className="auto-watch-dot" aria-hidden="true" />}
        {on ? "watching" : "off"}
      </span>
    </button>
  );
}
