import { useEffect } from "react";
import PanelApp from "../panel/PanelApp";
import SettingsApp from "../settings/SettingsApp";
import { routeFromHash, type Route } from "./route";
import { scheduleStartupUpdate } from "./startupUpdate";

/** The page's content for its route: "settings" is the settings window, everything else the panel. */
export function App({ route }: { route: Route }) {
  useEffect(() => scheduleStartupUpdate(route), [route]);
  return route === "settings" ? <SettingsApp /> : <PanelApp />;
}

/** The route is taken once, when the page loads: a page never changes windows while it lives. */
export function routeOfThisPage(): Route {
  return routeFromHash(window.location.hash);
}
