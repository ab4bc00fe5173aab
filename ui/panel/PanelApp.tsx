import { useEffect, useState, useSyncExternalStore } from "react";
import { invoke } from "../native";
import { FanMessageField } from "./FanMessageField";
import { SendCountdownBar } from "./automation/SendCountdownBar";
import { PanelController } from "./panelController";
import { PanelHeader } from "./PanelHeader";
import { PanelResults } from "./PanelResults";
import { creatorLabel, isMacPlatform, isReadyForDrafting } from "./panelTexts";
import { StatusRow } from "./StatusRow";
import { listenToTriggers } from "./triggers";
import "./panel.css";

const ignore = () => undefined;
const hidePanel = () => void invoke("hide_panel").catch(ignore);
const openSettings = () => void invoke("open_settings").catch(ignore);

/** The floating panel: one fan message in, drafted replies out, a click pastes one. */
export default function PanelApp() {
  const [panel] = useState(() => new PanelController());
  const state = useSyncExternalStore(panel.subscribe, panel.getState);
  const [mac] = useState(isMacPlatform);

  // Registered once per page: live mode and auto-reply work while the panel is hidden too.
  useEffect(() => {
    void panel.load();
    return listenToTriggers(panel);
  }, [panel]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") hidePanel();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  const ready = isReadyForDrafting(state.config);
  const creatorId = state.config?.creatorId ?? "";
  return (
    <div className="panel-frame">
      <main className="panel-card">
        <PanelHeader
          creatorLabel={creatorLabel(state.creators, creatorId)}
          creators={state.creators}
          creatorId={creatorId}
          menuOpen={state.menuOpen}
          source={state.source}
          onToggleMenu={() => panel.toggleMenu()}
          onPickCreator={(id) => void panel.switchCreator(id)}
          onOpenSettings={openSettings}
          onClose={hidePanel}
        />
        <FanMessageField
          fanMessage={state.fanMessage}
          source={state.source}
          ready={ready}
          focusRequests={state.focusRequests}
          onChange={(text) => panel.setFanMessage(text)}
          onDraft={(text) => void panel.draftReplies(text)}
        />
        <StatusRow
          status={state.status}
          variantCount={state.variants.length}
          ready={ready}
          fanMessage={state.fanMessage}
          mac={mac}
          onSuggest={() => void panel.draftReplies(state.fanMessage)}
        />
        <SendCountdownBar />
        <PanelResults
          state={state}
          ready={ready}
          mac={mac}
          onPaste={(variant, index) => void panel.pasteVariant(variant, index)}
          onOpenSettings={openSettings}
        />
      </main>
    </div>
  );
}
