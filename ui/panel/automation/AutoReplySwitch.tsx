import { ModeSwitch } from "./ModeSwitch";
import { useModeSwitch } from "./modes";

/** Infloww auto-reply; learns of changes made elsewhere only when shown again. */
export function AutoReplySwitch() {
  const { on, flip } = useModeSwitch("infloww");
  return (
    <ModeSwitch
      kind="auto-reply-switch"
      on={on}
      title={on ? "auto-reply is on" : "turn auto-reply on"}
      tag={on ? "watching" : "off"}
      onClick={flip}
    />
  );
}
