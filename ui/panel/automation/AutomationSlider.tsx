import { describeAutomationLevel } from "./automationLevel";
import { MAX_COUNTDOWN_SECONDS } from "./typeReply";
import "./automation.css";

interface Props {
  /** The working record's `automationLevel`, 0 to 100. */
  value: number;
  /** An edit of `automationLevel`; storing it is the screen's "save". */
  onChange(value: number): void;
  /** The level steers nothing while auto-send is off. */
  autoSend: boolean;
  /** The Esc window before an automatic Return, in whole seconds. */
  countdownSeconds: number;
  onCountdownChange(seconds: number): void;
}

export function AutomationSlider({ value, onChange, autoSend, countdownSeconds, onCountdownChange }: Props) {
  return (
    <div className="automation-slider">
      <div className="automation-slider-head">
        <span className="caps">manual ←→ auto-send</span>
        <span className="automation-slider-value">{`${Math.round(value)}%`}</span>
      </div>
      <input
        type="range"
        min={0}
        max={100}
        step={5}
        value={value}
        aria-label="automation level"
        onChange={(event) => onChange(Number(event.target.value))}
      />
      <p className="automation-slider-description">{describeAutomationLevel(value)}</p>
      {!autoSend && (
        <p className="automation-slider-off">the level applies only once auto-send is on. until then nothing sends.</p>
      )}
      <label className="automation-countdown">
        <span>esc window before sending</span>
        <input
          type="number"
          min={0}
          max={MAX_COUNTDOWN_SECONDS}
          step={1}
          value={countdownSeconds}
          aria-label="seconds to cancel before sending"
          onChange={(event) => {
            const seconds = Math.round(Number(event.target.value));
            if (Number.isFinite(seconds)) onCountdownChange(Math.min(MAX_COUNTDOWN_SECONDS, Math.max(0, seconds)));
          }}
        />
        <span>s</span>
      </label>
    </div>
  );
}
