import { useEffect, useRef, useState } from "react";
import { UpdateButton } from "../../app";
import { AutomationSlider, AutoReplySwitch, AutoSendSwitch, LiveModeSwitch } from "../../panel/automation";
import { countdownSecondsOf } from "../../panel/automation/typeReply";
import type { Config } from "../../store";
import { StatsView } from "../stats/StatsView";
import { VoiceEditor } from "../voice/VoiceEditor";
import type { SettingsWindow } from "../window/useSettingsWindow";
import { WinbackQueue } from "../winback/WinbackQueue";
import { errorText } from "../../native";
import { AccountSection } from "./AccountSection";
import { healthText, hotkeyLabel } from "./advancedTexts";
import { CreatorSection } from "./CreatorSection";
import { ModelSection } from "./ModelSection";
import { ProbeSection } from "./ProbeSection";
import { ReplaceAccountDialog } from "./ReplaceAccountDialog";
import { Field, Section } from "./Section";
import type { AccountTools } from "./useAccountTools";

export const SAVED_SHOWN_MS = 1600;

interface AdvancedScreenProps {
  win: SettingsWindow;
  tools: AccountTools;
}

export function AdvancedScreen({ win, tools }: AdvancedScreenProps) {
  const { record } = win;
  const [saved, setSaved] = useState(false);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(savedTimer.current), []);

  const editField = <K extends keyof Config>(field: K, value: Config[K]) => {
    win.edit(field, value);
    setSaved(false);
  };

  const save = async () => {
    setSaveFailure(null);
    try {
      await win.store(record);
    } catch (error) {
      setSaveFailure(errorText(error));
      return;
    }
    clearTimeout(savedTimer.current);
    setSaved(true);
    savedTimer.current = setTimeout(() => setSaved(false), SAVED_SHOWN_MS);
  };

  return (
    <main className="advanced-screen">
      <header className="adv-header">
        <button type="button" className="back-link caps" onClick={() => win.setAdvancedOpen(false)}>
          ← back
        </button>
        <h1 className="adv-title">advanced</h1>
        <UpdateButton />
      </header>
      <div className="adv-column">
        <Section heading="backend">
          <Field label="base url">
            <input
              className="field-input"
              spellCheck={false}
              value={record.baseUrl}
              onChange={(e) => editField("baseUrl", e.target.value)}
            />
          </Field>
          <div className="row spread">
            <span className="status-line">health: {healthText(tools.health)}</span>
            <button type="button" className="small-button" onClick={() => void tools.ping(record)}>
              ping /health
            </button>
          </div>
        </Section>
        <Section heading="account">
          <AccountSection win={win} tools={tools} editField={editField} />
        </Section>
        <Section heading="creator">
          <CreatorSection record={record} tools={tools} editField={editField} />
        </Section>
        <Section heading="drafting model">
          <ModelSection record={record} />
        </Section>
        <Section heading="automation level">
          <AutomationSlider
            value={record.automationLevel}
            onChange={(v) => editField("automationLevel", v)}
            autoSend={record.autoSend === true}
            countdownSeconds={countdownSecondsOf(record)}
            onCountdownChange={(seconds) => editField("sendCountdownSeconds", seconds)}
          />
          <p className="note">
            the model keeps learning every time you approve, edit, or skip a reply. higher automation does not stop
            training, it just sends faster when confidence is high.
          </p>
        </Section>
        <Section heading="stats">
          <StatsView record={record} />
        </Section>
        <Section heading="winback queue">
          <WinbackQueue record={record} />
          <p className="note">
            dormant fans (7-90 days silent) get a pre-generated reactivation opener. tap a variant → pasted into Infloww
            (you press enter to send). dismiss kills the drip. nothing auto-sends.
          </p>
        </Section>
        <Section heading="voice">
          <VoiceEditor record={record} />
        </Section>
        <Section heading="live mode">
          <LiveModeSwitch />
          <p className="note">
            when on, parleybird watches your clipboard. copy any new fan message (Cmd+C), the agent suggests + types the
            reply into the chat box you had focused. with automation high enough, it presses Enter for you.
          </p>
        </Section>
        <Section heading="infloww auto-mode (experimental)">
          <AutoReplySwitch />
          <AutoSendSwitch record={record} saveRecord={win.store} />
          <p className="note">
            headless full-auto for the Infloww Mac app. parleybird reads Infloww&apos;s chat via macOS Accessibility every
            2.5s, fires /suggest on any new fan line, pastes the top reply. you press enter to send unless auto-send is
            on. requires Accessibility permission granted to parleybird. if the probe below returns empty, permission is
            missing or webview hides text.
          </p>
          <ProbeSection />
        </Section>
        <Section heading="hotkey">
          <div className="row spread">
            <span className="hotkey-row">
              global trigger: <kbd className="key-cap">{hotkeyLabel(navigator.platform)}</kbd>
            </span>
            <span className="tag caps">fixed in v1</span>
          </div>
        </Section>
        <div className="save-row">
          {saveFailure !== null && <span className="error-text">{`failed — ${saveFailure}`}</span>}
          {saved && <span className="saved-tag caps">saved</span>}
          <button type="button" className="primary-button" onClick={() => void save()}>
            save
          </button>
        </div>
      </div>
      {win.replacing !== null && (
        <ReplaceAccountDialog storedKey={win.replacing} onKeep={win.keepAccount} onReplace={win.confirmReplace} />
      )}
    </main>
  );
}
