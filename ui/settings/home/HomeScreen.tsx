import { UpdateButton } from "../../app";
import { invoke } from "../../native";
import { AutoWatchButton, AutoWatchDialog, type AutoWatchDialogPage } from "../../panel/automation";
import { ReplyNowCard } from "../replyNow/ReplyNowCard";
import type { SettingsWindow } from "../window/useSettingsWindow";

function openAccessibilitySettings() {
  void invoke("open_accessibility_settings").catch(() => undefined);
}

function AccessHint({ access }: { access: SettingsWindow["access"] }) {
  if (access === "granted") return <span className="ok-mark">✓</span>;
  if (access === "denied") return <span className="accent-2-text">needs grant</span>;
  return <span className="hush-text">checking…</span>;
}

interface HomeScreenProps {
  win: SettingsWindow;
  dialog: AutoWatchDialogPage;
  setDialog: (page: AutoWatchDialogPage) => void;
}

export function HomeScreen({ win, dialog, setDialog }: HomeScreenProps) {
  return (
    <main className="home-screen aurora-bg">
      {win.access === "denied" && (
        <div className="access-banner" role="alert">
          Accessibility access is needed to read Infloww.
          <button type="button" className="banner-button" onClick={openAccessibilitySettings}>
            grant access →
          </button>
        </div>
      )}
      <button type="button" className="advanced-toggle caps home-toggle" onClick={() => win.setAdvancedOpen(true)}>
        show advanced
      </button>
      <div className="home-centre">
        {win.bootstrapRunning ? (
          <>
            <h1 className="home-title display">parleybird</h1>
            <p className="home-setting-up caps">setting you up...</p>
          </>
        ) : (
          <>
            <h1 className="home-title display">parleybird</h1>
            <p className="home-tagline">
              A live agent for Infloww. Reads the fan DM, writes the reply in the chat composer. You press Enter to send.
            </p>
            <div className="home-actions">
              <ReplyNowCard />
              <AutoWatchButton onAsk={() => setDialog("consent")} />
            </div>
            <p className="home-hints">
              <kbd className="key-cap">⌘⇧Space</kbd> hotkey from Infloww <span className="dot">·</span> accessibility{" "}
              <AccessHint access={win.access} />
            </p>
          </>
        )}
      </div>
      <footer className="home-footer">
        <UpdateButton />
      </footer>
      <AutoWatchDialog
        page={dialog}
        record={win.record}
        saveRecord={win.store}
        onPageChange={setDialog}
        onClose={() => setDialog("closed")}
      />
    </main>
  );
}
