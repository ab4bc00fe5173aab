import { errorText, type UpdateInfo, type UpdaterDownloadEvent } from "../native";

// The updater, process and app-information wrappers are loaded on demand, off the first load.
export const loadUpdater = () => import("../native/updater");
export const loadProcess = () => import("../native/process");
export const loadAppInfo = () => import("../native/appInfo");

/** What the updater of a build without an update channel answers, without asking anyone. */
export const UPDATES_NOT_SET_UP = "updates are not set up for this build";

export function isUpdatesNotSetUp(error: unknown): boolean {
  return errorText(error) === UPDATES_NOT_SET_UP;
}

/** Percentage shown while downloading: 0 when the length is unknown, never above 100. */
export function downloadPercent(downloaded: number, contentLength: number): number {
  if (contentLength === 0) return 0;
  return Math.min(100, Math.round((downloaded / contentLength) * 100));
}

/** Follows the updater's download events and reports the percentage on each chunk. */
export function progressTracker(onPercent: (percent: number) => void, onFinished: () => void) {
  let contentLength = 0;
  let downloaded = 0;
  return (event: UpdaterDownloadEvent) => {
    if (event.event === "Started") {
      contentLength = event.contentLength ?? 0;
      downloaded = 0;
    } else if (event.event === "Progress") {
      downloaded += event.chunkLength;
      onPercent(downloadPercent(downloaded, contentLength));
    } else {
      onFinished();
    }
  };
}

/** Checks for an update; when there is one, installs it and relaunches. Resolves null when there is none. */
export async function installAvailableUpdate(
  onAvailable: (update: UpdateInfo) => void = () => {},
  onEvent: (event: UpdaterDownloadEvent) => void = () => {},
): Promise<UpdateInfo | null> {
  const updater = await loadUpdater();
  const update = await updater.checkForUpdate();
  if (!update) return null;
  onAvailable(update);
  await updater.downloadAndInstall(onEvent);
  const { relaunch } = await loadProcess();
  await relaunch();
  return update;
}
