// Loaded on demand (import("../native/updater")) so that the first load stays small.
import { request, transport } from "./bridge";
import type { UpdateInfo, UpdaterDownloadEvent } from "./protocol";

/** null when the running version is current, else the update on offer. */
export function checkForUpdate(): Promise<UpdateInfo | null> {
  return request(transport, "updater.check");
}

/** Downloads, verifies and installs the update, reporting its progress events to `onEvent` while it runs. */
export async function downloadAndInstall(onEvent: (event: UpdaterDownloadEvent) => void): Promise<void> {
  const stop = transport().listen("updater://download", (payload) => onEvent(payload as UpdaterDownloadEvent));
  try {
    await request(transport, "updater.downloadAndInstall");
  } finally {
    stop();
  }
}
