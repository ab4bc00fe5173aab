import { ModeSwitch } from "./ModeSwitch";
import { switchInflowwMode, useReportedMode } from "./modes";

/** Infloww auto-reply; learns of changes made elsewhere only when shown again. */
export function AutoReplySwitch() {
  const [on, show] = useReportedMode("get_infloww_mode");
  const toggle = () => {
    const next = !on;
    show(next);
    void switchInflowwMode(next);
  };
  return (
    <ModeSwitch
      kind="auto-reply-switch"
      on={on}
      title={on ? "auto-reply is on" : "turn auto-reply on"}
      tag={on ? "watching" : "off"}
      onClick={toggle}
    />
  );
}
