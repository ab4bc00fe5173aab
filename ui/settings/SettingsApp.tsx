import { useState } from "react";
import type { AutoWatchDialogPage } from "../panel/automation";
import { AdvancedScreen } from "./advanced/AdvancedScreen";
import { useAccountTools } from "./advanced/useAccountTools";
import { HomeScreen } from "./home/HomeScreen";
import { SetupScreen } from "./setup/SetupScreen";
import { LoadErrorScreen } from "./window/LoadErrorScreen";
import { useSettingsWindow } from "./window/useSettingsWindow";
import "./settings.css";

/** The settings window: first-run setup, then the home screen with the advanced screen behind it. */
export default function SettingsApp() {
  const win = useSettingsWindow();
  const tools = useAccountTools(win);
  const [dialog, setDialog] = useState<AutoWatchDialogPage>("closed");

  if (win.loadError !== null) return <LoadErrorScreen message={win.loadError} onRetry={win.retryLoad} />;
  if (!win.advancedOpen && win.loaded && win.setupDone === false) return <SetupScreen win={win} />;
  if (win.advancedOpen) return <AdvancedScreen win={win} tools={tools} />;
  return <HomeScreen win={win} dialog={dialog} setDialog={setDialog} />;
}
