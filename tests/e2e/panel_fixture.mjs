// Shared by the panel's end-to-end tests and its benchmark: an account with one creator on
// the local drafting service, and the real app started with a stored record that uses them.
import { mkdir, mkdtemp, readFile, writeFile } from "node:fs/promises";
import path from "node:path";

import { serviceUrl, startApp, waitFor } from "./lib/harness.mjs";

async function post(pathname, body, token) {
  const response = await fetch(`${serviceUrl}${pathname}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${pathname}: ${response.status} ${JSON.stringify(answer)}`);
  return answer;
}

/** A fresh private account with one creator: { token, creatorId }. */
export async function serviceAccount() {
  const { api_key: token } = await post("/register", { name: null });
  const creator = await post(
    "/creators",
    { name: "Mia", niche: "fitness", voice_traits: "warm, playful, short sentences", banned_words: "", notes: "" },
    token,
  );
  return { token, creatorId: String(creator.id) };
}

/**
 * Starts the app with settings.json already holding the record (setup done), so neither
 * window runs the first-run setup. The token sits in the record as an older file keeps it.
 */
export async function startPanelApp({ config, infloww }) {
  const dataHome = await mkdtemp(path.join(process.env.PB_E2E_RUN_DIR, "panel-data-"));
  await mkdir(path.join(dataHome, "parleybird"));
  const record = { baseUrl: serviceUrl, token: "", creatorId: "", password: "", automationLevel: 0, autoSend: false, ...config };
  await writeFile(
    path.join(dataHome, "parleybird", "settings.json"),
    JSON.stringify({ config: record, first_run_onboarding_done: true }),
  );
  const app = await startApp({ infloww, env: { XDG_DATA_HOME: dataHome } });
  // The harness listens in on the panel page from here on: before any trigger.
  const page = await app.page("panel");
  return { app, page };
}

/** Changes stored fields the way the settings window would, through the one store of the process. */
export async function storeFields(app, fields) {
  const stored = await app.call("settings", "store.get", { key: "config" });
  const value = { ...stored.value, ...fields };
  for (const [name, args] of [["store.set", { key: "config", value }], ["store.save", {}]]) {
    const answer = await app.call("settings", name, args);
    if (!answer.ok) throw new Error(`${name}: ${answer.value}`);
  }
}

export const draftTexts = (page) => page.$$eval(".panel-draft-text", (cards) => cards.map((card) => card.textContent));

/** The drafts on show once `count` of them are painted. */
export async function waitForDrafts(page, count = 3) {
  return waitFor(async () => {
    const texts = await draftTexts(page);
    return texts.length === count ? texts : null;
  }, `${count} drafts in the panel`);
}

export async function writeComposer(app, text) {
  await writeFile(path.join(app.infloww.dir, "composer.txt"), text);
}

export async function readChat(app) {
  return readFile(path.join(app.infloww.dir, "chat.txt"), "utf8").catch(() => "");
}

/** Waits for `check` to hold; a failure the panel shows in its error box ends the wait at once. */
export async function waitForPanel(page, check, what) {
  const failure = await waitFor(async () => {
    const error = await page.$eval(".panel-error-text", (box) => box.textContent).catch(() => null);
    if (error !== null) return { error };
    return (await check()) ? { error: null } : null;
  }, what);
  if (failure.error !== null) throw new Error(`the panel shows an error instead of ${what}: ${failure.error}`);
}
