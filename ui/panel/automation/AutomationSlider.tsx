import { describeAutomationLevel } from "./automationLevel";
import "./automation.css";

interface Props {
  /** The working record's `automationLevel`, 0 to 100. */
  value: number;
  /** An edit of `automationLevel`; storing it is the screen's "save". */
  onChange(value: number): void;
}

export function AutomationSlider({ value, onChange }: Props) {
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
    </div>
  );
}
