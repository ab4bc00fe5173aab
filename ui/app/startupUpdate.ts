import { checksForUpdateAtStart, type Route } from "./route";
import { installAvailableUpdate, isUpdatesNotSetUp } from "./updateFlow";

export const STARTUP_UPDATE_DELAY_MS = 4000;

/**
 * The panel page's silent update: 4 s after start, check, install and relaunch, nothing shown.
 * Only the exact route "panel" runs it (once per page). Returns the function that cancels the wait.
 */
export function scheduleStartupUpdate(route: Route): () => void {
  if (!checksForUpdateAtStart(route)) return () => {};
  const timer = setTimeout(() => {
    installAvailableUpdate().catch((error: unknown) => {
      // A build without an update channel has nothing to report at every start.
      if (!isUpdatesNotSetUp(error)) console.warn("auto-update check failed:", error);
    });
  }, STARTUP_UPDATE_DELAY_MS);
  return () => clearTimeout(timer);
}
