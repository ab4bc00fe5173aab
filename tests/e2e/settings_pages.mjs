// Helpers for driving the settings window's and the panel's pages in the real app, shared by
// the settings end-to-end tests and the screenshot script.
import { execFile } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";

import { serviceUrl } from "./lib/harness.mjs";

const run = promisify(execFile);

/** Waits until an element matching `selector` has exactly `text` as its text content. */
export async function waitForText(page, text, { selector = "body *", timeout = 20_000 } = {}) {
  await page.waitForFunction(
    (text, selector) => [...document.querySelectorAll(selector)].some((el) => el.textContent.trim() === text),
    { timeout },
    text,
    selector,
  );
}

/** Clicks the enabled button whose text is exactly `text`, waiting for it to appear. */
export async function clickButton(page, text, { within = "body", timeout = 20_000 } = {}) {
  const handle = await page.waitForFunction(
    (text, within) =>
      [...document.querySelectorAll(`${within} button`)].find((b) => b.textContent.trim() === text && !b.disabled),
    { timeout },
    text,
    within,
  );
  await handle.asElement().click();
}

/** The step card's status tag on the setup screen. */
export function stepTag(page, title) {
  return page.evaluate(
    (title) => document.querySelector(`section[aria-label="${title}"] .step-tag`)?.textContent ?? null,
    title,
  );
}

/** The settings file the app wrote under its data folder, parsed, with its raw text. */
export async function readSettingsFile(appDir) {
  const found = await findFile(path.join(appDir, "data"), "settings.json");
  if (!found) return null;
  const text = await readFile(found, "utf8");
  return { text, json: JSON.parse(text) };
}

async function findFile(dir, name) {
  const entries = await readdir(dir, { withFileTypes: true }).catch(() => []);
  for (const entry of entries) {
    const full = path.join(dir, entry.name);
    if (entry.isFile() && entry.name === name) return full;
    if (entry.isDirectory()) {
      const inner = await findFile(full, name);
      if (inner) return inner;
    }
  }
  return null;
}

/** One call to the local drafting service with the account's key. */
export async function service(method, route, token, body) {
  const response = await fetch(`${serviceUrl}${route}`, {
    method,
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${text}`);
  return text === "" ? null : JSON.parse(text);
}

/** How many accounts the local drafting service holds, read from its database. */
export async function accountCount() {
  const db = path.join(process.env.PB_E2E_RUN_DIR, "service", "service.db");
  const { stdout } = await run("sqlite3", ["-cmd", ".timeout 5000", db, "SELECT COUNT(*) FROM accounts;"]);
  return Number(stdout.trim());
}

/**
 * Makes a fan who wrote `daysAgo` days ago, so that a win-back scan finds them: the fan
 * writes once through /suggest, then the service's database dates that message back.
 */
export async function seedDormantFan(token, creatorId, fanId, displayName, daysAgo) {
  await service("POST", "/suggest", token, {
    creator_id: creatorId,
    fan_id: fanId,
    fan_name: displayName,
    fan_message: "hey, you around?",
    n: 3,
  });
  const db = path.join(process.env.PB_E2E_RUN_DIR, "service", "service.db");
  const sql = `UPDATE fans SET last_message_at = CAST(strftime('%s','now') AS INTEGER) - ${daysAgo * 86400} WHERE fan_id = '${fanId}';`;
  await run("sqlite3", ["-cmd", ".timeout 5000", db, sql]);
}
