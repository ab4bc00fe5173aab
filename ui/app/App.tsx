import { useEffect } from "react";
import PanelApp from "../panel/PanelApp";
import SettingsApp from "../settings/SettingsApp";
import { contentOfRoute, routeFromHash, type Route } from "./route";
import { scheduleStartupUpdate } from "./startupUpdate";

/** The page's content for its route, and the panel's update check at start. */
export function App({ route }: { route: Route }) {
  useEffect(() => scheduleStartupUpdate(route), [route]);
  return contentOfRoute(route) === "settings" ? <SettingsApp /> : <PanelApp />;
}

/** The route is taken once, when the page loads: a page never changes windows while it lives. */
export function routeOfThisPage(): Route {
  return routeFromHash(window.location.hash);
}
