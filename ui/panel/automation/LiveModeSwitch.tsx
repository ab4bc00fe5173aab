import { useEffect } from "react";
import { listen } from "../../native";
import { ModeSwitch } from "./ModeSwitch";
import { switchLiveMode, useReportedMode } from "./modes";

/** Live mode: drafts for every fan message the user copies. Follows the tray's toggle too. */
export function LiveModeSwitch() {
  const [on, show] = useReportedMode("get_live_mode");
  useEffect(() => listen("live://state-changed", (enabled) => show(Boolean(enabled))), [show]);

  const toggle = () => {
    const next = !on;
    show(next);
    void switchLiveMode(next);
  };
  return (
    <ModeSwitch
      kind="live-switch"
      on={on}
      title={on ? "live mode on" : "live mode off"}
      tag={on ? "watching" : "click to enable"}
      onClick={toggle}
    />
  );
}
