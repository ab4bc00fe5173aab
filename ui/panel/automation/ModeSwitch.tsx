import "./automation.css";

interface Props {
  on: boolean;
  title: string;
  tag: string;
  onClick(): void;
  disabled?: boolean;
  /** Extra class naming the switch, for the styles that differ between switches. */
  kind: string;
}

/** A switch row: the track, a title and a small tag, all of it one button. */
export function ModeSwitch({ on, title, tag, onClick, disabled = false, kind }: Props) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      className={`mode-switch ${kind}${on ? " on" : ""}`}
      disabled={disabled}
      onClick={onClick}
    >
      <span className="mode-switch-track" aria-hidden="true">
        <span className="mode-switch-knob" />
      </span>
      <span className="mode-switch-title">{title}</span>
      <span className="mode-switch-tag caps">{tag}</span>
    </button>
  );
}
