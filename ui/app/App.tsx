import PanelApp from "../panel/PanelApp";
import SettingsApp from "../settings/SettingsApp";
import { routeFromHash } from "./route";

// The route is taken once: a page never changes windows while it lives.
const route = routeFromHash(window.location.hash);

export function App() {
  return route === "settings" ? <SettingsApp /> : <PanelApp />;
}
