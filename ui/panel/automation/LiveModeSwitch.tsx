import { useEffect } from "react";
import { listen } from "../../native";
import { ModeSwitch } from "./ModeSwitch";
import { useModeSwitch } from "./modes";

/** Live mode: drafts for every fan message the user copies. Follows the tray's toggle too. */
export function LiveModeSwitch() {
  const { on, show, flip } = useModeSwitch("live");
  useEffect(() => listen("live://state-changed", (enabled) => show(Boolean(enabled))), [show]);
  return (
    <ModeSwitch
      kind="live-switch"
      on={on}
      title={on ? "live mode on" : "live mode off"}
      tag={on ? "watching" : "click to enable"}
      onClick={flip}
    />
  );
}
