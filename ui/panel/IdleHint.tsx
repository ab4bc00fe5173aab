import { hotkeyChip } from "./panelTexts";

interface Props {
  ready: boolean;
  mac: boolean;
  onOpenSettings(): void;
}

export function IdleHint({ ready, mac, onOpenSettings }: Props) {
  if (ready) {
    return (
      <p className="panel-hint">
        press <kbd className="panel-key">{hotkeyChip(mac)}</kbd> anywhere to capture the selected fan message and get
        three on-voice replies.
      </p>
    );
  }
  return (
    <p className="panel-hint">
      finish setup in{" "}
      <button type="button" className="panel-link no-drag" onClick={onOpenSettings}>
        settings
      </button>{" "}
      — pick a creator and confirm the backend URL.
    </p>
  );
}
