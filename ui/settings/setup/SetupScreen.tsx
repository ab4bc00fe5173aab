import { useState } from "react";
import { UpdateButton } from "../../app";
import { errorText, invoke } from "../../native";
import { suggestReplies } from "../../service";
import { setOnboardingDone } from "../../store";
import type { SettingsWindow } from "../window/useSettingsWindow";
import { StepCard } from "./StepCard";
import { accessTag, setupErrorText, testStepTag } from "./setupTexts";

type TestState =
  | { kind: "idle" }
  | { kind: "opening" }
  | { kind: "testing" }
  | { kind: "ok"; text: string }
  | { kind: "error"; code: string };

export function SetupScreen({ win }: { win: SettingsWindow }) {
  const [opened, setOpened] = useState(false);
  const [test, setTest] = useState<TestState>({ kind: "idle" });
  const [finishing, setFinishing] = useState(false);

  const granted = win.access === "granted";
  const accountReady = win.record.token !== "" && win.record.creatorId !== "";
  const tested = test.kind === "ok";

  const openInfloww = async () => {
    setTest({ kind: "opening" });
    try {
      await invoke("focus_infloww");
      setOpened(true);
      setTest({ kind: "idle" });
    } catch (error) {
      setTest({ kind: "error", code: errorText(error) });
    }
  };

  const testReply = async () => {
    if (!granted) return setTest({ kind: "error", code: "accessibility_denied" });
    if (!accountReady) return setTest({ kind: "error", code: "account_not_ready" });
    const record = win.record;
    setTest({ kind: "testing" });
    try {
      const line = await invoke("read_infloww_fan_line");
      const result = await suggestReplies(record, line);
      const first = result.variants[0];
      if (!first) throw new Error("no_variants");
      // Reported as our own before the paste, so no watcher drafts a reply to the test reply.
      await invoke("note_self_reply", { text: first.text }).catch(() => undefined);
      await invoke("paste_text", { text: first.text, alsoSend: false, targetApp: "Infloww", replaceExisting: true });
      setOpened(true);
      setTest({ kind: "ok", text: first.text });
    } catch (error) {
      setTest({ kind: "error", code: errorText(error) });
    }
  };

  const finish = async () => {
    setFinishing(true);
    try {
      await setOnboardingDone(true);
      win.markSetupDone();
    } catch {
      // The flag could not be written: the setup screen stays, with its buttons enabled again.
    } finally {
      setFinishing(false);
    }
  };

  const inflowwOpen = opened || tested;
  const testTag = testStepTag({
    done: tested,
    bootstrapRunning: win.bootstrapRunning,
    accountReady,
    setupStatus: win.setupStatus,
  });
  const testLabel = test.kind === "testing" ? "testing" : tested ? "pasted" : "test reply";

  return (
    <main className="setup-screen aurora-bg">
      <div className="setup-column">
        <h1 className="setup-title display">parleybird setup</h1>
        <p className="setup-lead">Three checks, then parleybird can draft from Infloww.</p>

        <StepCard
          step="1"
          title="Grant access"
          copy="Allows parleybird to read Infloww and type drafts."
          tag={accessTag(win.access)}
          done={granted}
          actionLabel={granted ? "granted" : "grant access"}
          actionDisabled={granted}
          onAction={() => void invoke("open_accessibility_settings").catch(() => undefined)}
        />
        <StepCard
          step="2"
          title="Open Infloww"
          copy="Brings the desktop app to the front."
          tag={inflowwOpen ? "opened" : "waiting"}
          done={inflowwOpen}
          actionLabel={test.kind === "opening" ? "opening" : "open Infloww"}
          actionDisabled={test.kind === "opening"}
          onAction={() => void openInfloww()}
        />
        <StepCard
          step="3"
          title="Test reply"
          copy="Pastes one draft into the composer. You still press Enter."
          tag={testTag}
          done={tested}
          actionLabel={testLabel}
          actionDisabled={test.kind === "testing" || tested || win.bootstrapRunning || !accountReady}
          onAction={() => void testReply()}
        />

        {test.kind === "error" && (
          <div className="setup-message setup-error" role="alert">
            {setupErrorText(test.code)}
          </div>
        )}
        {test.kind === "ok" && (
          <div className="setup-message setup-pasted">
            <div className="setup-pasted-head caps">draft pasted</div>
            <p className="setup-pasted-text">“{test.text}”</p>
          </div>
        )}

        <button type="button" className="setup-main" disabled={finishing} onClick={() => void finish()}>
          {tested ? "Start using parleybird" : "Skip setup"}
        </button>
        <footer className="setup-footer">
          <UpdateButton />
          <button type="button" className="link-button" disabled={finishing} onClick={() => void finish()}>
            skip
          </button>
        </footer>
      </div>
    </main>
  );
}
