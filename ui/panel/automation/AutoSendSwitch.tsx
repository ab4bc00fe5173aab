import { useState } from "react";
import { errorText } from "../../native";
import type { Config } from "../../store";
import { ModeSwitch } from "./ModeSwitch";

interface Props {
  record: Config;
  /** Stores the whole record as the window's record; rejects when the store fails. */
  saveRecord(record: Config): Promise<void>;
}

/** `autoSend`: the one setting that sends a reply without a further key press. */
export function AutoSendSwitch({ record, saveRecord }: Props) {
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const on = record.autoSend === true;

  const toggle = async () => {
    setSaving(true);
    setFailure(null);
    try {
      await saveRecord({ ...record, autoSend: !on });
    } catch (error) {
      setFailure(errorText(error));
    } finally {
      setSaving(false);
    }
  };
  return (
    <div className="auto-send">
      <ModeSwitch
        kind="auto-send-switch"
        on={on}
        title={on ? "auto-send (skips your Enter)" : "type only — you press Enter"}
        tag={on ? "auto" : "manual"}
        disabled={saving}
        onClick={() => void toggle()}
      />
      {failure !== null && <div className="automation-failure">{`failed — ${failure}`}</div>}
    </div>
  );
}
