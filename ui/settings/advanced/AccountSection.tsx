import { useState } from "react";
import { useBusyGuard } from "../../app/busyGuard";
import { errorText } from "../../native";
import type { Config } from "../../store";
import type { SettingsWindow } from "../window/useSettingsWindow";
import { tokenPreview } from "./advancedTexts";
import { Field } from "./Section";
import type { AccountTools } from "./useAccountTools";
import { VoicePicker } from "./VoicePicker";

interface AccountSectionProps {
  win: SettingsWindow;
  tools: AccountTools;
  editField: <K extends keyof Config>(field: K, value: Config[K]) => void;
}

function AccountBlock({ win }: { win: SettingsWindow }) {
  const { record } = win;
  if (win.voicePicker !== null) {
    return (
      <VoicePicker
        templates={win.voicePicker}
        status={win.setupStatus}
        onPick={win.pickTemplate}
        busy={win.pickingTemplate}
      />
    );
  }
  if (record.token !== "") {
    return (
      <div className="account-block">
        <div className="row spread">
          <span className="signed-in">signed in</span>
          <code className="token-preview">{tokenPreview(record.token)}</code>
        </div>
        <p className="copy-line">
          your account is local to this install. the api key above is the only thing the server uses to identify you.
          losing it means losing access.
        </p>
        {win.previousKey !== null && win.previousKey !== record.token && <PreviousKey win={win} previous={win.previousKey} />}
      </div>
    );
  }
  return (
    <div className="account-block">
      <p className="copy-line">
        one click and you are in. we create a private namespace on the server, no email or password needed.
      </p>
      <div className="row spread">
        <span className="status-line">{win.setupStatus ?? "creates account + a starter creator"}</span>
        <button type="button" className="primary-button" disabled={win.bootstrapRunning} onClick={win.startBootstrap}>
          {win.bootstrapRunning ? "..." : "set me up"}
        </button>
      </div>
    </div>
  );
}

/** The account a change of key left behind, with the way back to it. */
function PreviousKey({ win, previous }: { win: SettingsWindow; previous: string }) {
  const [failure, setFailure] = useState<string | null>(null);
  const { busy, run } = useBusyGuard();
  const switchBack = () =>
    run(async () => {
      setFailure(null);
      try {
        await win.storeChanges({ token: previous });
      } catch (error) {
        setFailure(`failed — ${errorText(error)}`);
      }
    });
  return (
    <div className="row spread">
      <span className="status-line">
        {failure ?? (
          <>
            previous account <code className="token-preview">{tokenPreview(previous)}</code>
          </>
        )}
      </span>
      <button type="button" className="small-button" disabled={busy} aria-busy={busy} onClick={() => void switchBack()}>
        switch back
      </button>
    </div>
  );
}

export function AccountSection({ win, tools, editField }: AccountSectionProps) {
  const { record } = win;
  return (
    <>
      <AccountBlock win={win} />
      <button type="button" className="advanced-toggle caps" onClick={() => win.setAdvancedOpen(false)}>
        hide advanced
      </button>
      <div className="legacy-login">
        <Field label="password (legacy)">
          <input
            className="field-input"
            type="password"
            placeholder="only needed for self-hosted backends"
            value={record.password}
            onChange={(e) => editField("password", e.target.value)}
          />
        </Field>
        <Field label="bearer / api key">
          <input
            className="field-input"
            type="password"
            spellCheck={false}
            placeholder="paste an existing api key to migrate"
            value={record.token}
            onChange={(e) => editField("token", e.target.value)}
          />
        </Field>
        <div className="row spread">
          <span className="status-line">{tools.loginStatus ?? "POST /login then store the bearer token"}</span>
          <button
            type="button"
            className="small-button"
            disabled={record.password === ""}
            onClick={() => void tools.signIn(record)}
          >
            login
          </button>
        </div>
      </div>
    </>
  );
}
