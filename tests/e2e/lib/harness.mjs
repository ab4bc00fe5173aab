// Helpers for end-to-end tests of the real app. run.sh prepares the desktop (Xvfb, tray
// host, D-Bus + keyring, the local service); a test starts the app with startApp(),
// reaches its pages with app.page("panel" | "settings"), calls the native side with
// app.call(), waits for native events with app.waitForEvent(), scripts the stand-in
// Infloww through app.infloww, and drives the desktop with pressHotkey(), setClipboard()
// and the tray helpers.
import { execFile, spawn } from "node:child_process";
import { closeSync, openSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import puppeteer from "puppeteer-core";

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const pageProbe = await readFile(path.join(here, "page_probe.js"), "utf8");

export const buildDir = process.env.PB_BUILD_DIR ?? path.resolve(here, "../../../build");
export const appBinary = path.join(buildDir, "native/shell/parleybird");
export const fakeInflowwDir = path.join(buildDir, "tools/fake-infloww");
/** The local drafting service started by run.sh, or null when it is not built. */
export const serviceUrl = process.env.PB_E2E_SERVICE_URL ?? null;
const runDir = process.env.PB_E2E_RUN_DIR;
if (!runDir || !process.env.DISPLAY) {
  throw new Error("start the end-to-end tests through tests/e2e/run.sh (make test-e2e)");
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `check` until it returns a truthy value; throws `what` after `timeout` ms. */
export async function waitFor(check, what, timeout = 15_000, every = 50) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(every);
  }
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Presses keys on the X display, e.g. "ctrl+shift+space". */
export async function pressKeys(...keys) {
  await run("xdotool", ["key", "--clearmodifiers", ...keys]);
}

export const pressHotkey = () => pressKeys("ctrl+shift+space");

/** Puts text on the X clipboard (xclip keeps owning it in the background). Returns once
 * the text can be read back: xclip's parent may exit before its background half owns
 * the selection. */
export async function setClipboard(text) {
  await new Promise((resolve, reject) => {
    const xclip = spawn("xclip", ["-selection", "clipboard", "-i"], { stdio: ["pipe", "ignore", "ignore"] });
    xclip.once("error", reject);
    xclip.once("exit", (code) => (code === 0 ? resolve() : reject(new Error(`xclip exited with ${code}`))));
    xclip.stdin.end(text);
  });
  const deadline = Date.now() + 5000;
  while ((await readClipboard()) !== text) {
    if (Date.now() > deadline) throw new Error("the X clipboard did not take the text");
    await new Promise((r) => setTimeout(r, 5));
  }
}

/** The X clipboard's text, or null when it holds none. */
export async function readClipboard() {
  try {
    const { stdout } = await run("xclip", ["-selection", "clipboard", "-o"]);
    return stdout;
  } catch {
    return null;
  }
}

/** The stand-in Infloww's state folder (see tools/fake-infloww). */
export class FakeInfloww {
  constructor(dir) {
    this.dir = dir;
  }
  async #write(name, text) {
    await writeFile(path.join(this.dir, name), text);
  }
  async #remove(name) {
    await rm(path.join(this.dir, name), { force: true });
  }
  /** The frontmost application's process name ("Infloww", "Finder", ...). */
  setFrontmost = (name) => this.#write("frontmost", name);
  /** Infloww's chat as its window exposes it; null: Infloww is not running. */
  setChat = (text) => (text === null ? this.#remove("chat.txt") : this.#write("chat.txt", text));
  /** The text selected in the frontmost application, copied by the copy keystroke; null: none. */
  setSelection = (text) => (text === null ? this.#remove("selection.txt") : this.#write("selection.txt", text));
  setAccessibility = (granted) => this.#write("accessibility", granted ? "granted" : "denied");
  async composer() {
    return readFile(path.join(this.dir, "composer.txt"), "utf8").catch(() => "");
  }
  /** Every key press the scripts made, in order. */
  async keys() {
    const log = await readFile(path.join(this.dir, "keys.log"), "utf8").catch(() => "");
    return log.split("\n").filter(Boolean);
  }
}

class App {
  constructor({ child, dir, browser, infloww, startedAt, exited, logPath }) {
    Object.assign(this, { child, dir, browser, infloww, startedAt, exited, logPath });
    this.pages = new Map();
  }

  /** The window's page, listened in on by the probe (see page_probe.js). */
  async page(route) {
    if (!this.pages.has(route)) {
      const page = await waitFor(async () => {
        const pages = await this.browser.pages();
        return pages.find((candidate) => candidate.url().endsWith(`#/${route}`));
      }, `the ${route} page`);
      this.pages.set(route, page);
    }
    const page = this.pages.get(route);
    await page.waitForFunction(() => document.readyState === "complete" && window.qt?.webChannelTransport);
    await page.evaluate(`(${pageProbe})()`);  // again after a reload of the page
    return page;
  }

  /** Calls a command or facility from the window's page: { ok, value }. */
  async call(route, name, args = {}) {
    const page = await this.page(route);
    return page.evaluate((name, args) => window.__pbE2E.call(name, args), name, args);
  }

  /** Native events the page received since the probe was installed: [{ name, payload, at }]. */
  async events(route) {
    const page = await this.page(route);
    return page.evaluate(() => window.__pbE2E.events);
  }

  /** The first event named `name` that arrived at or after `since` (ms since the epoch). */
  async waitForEvent(route, name, { since = 0, timeout = 15_000 } = {}) {
    return waitFor(async () => {
      const events = await this.events(route);
      return events.find((event) => event.name === name && event.at >= since);
    }, `${name} in the ${route} page`, timeout);
  }

  async log() {
    return readFile(this.logPath, "utf8").catch(() => "");
  }

  /** Ends the app if it still runs; its folder stays for the run's logs. */
  async stop() {
    await this.browser.disconnect();
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill("SIGTERM");
      const timer = setTimeout(() => this.child.kill("SIGKILL"), 5_000);
      await this.exited;
      clearTimeout(timer);
    }
  }
}

/**
 * Starts the real app with its own data folders and stand-in Infloww, and connects to
 * its pages. `infloww` seeds the stand-in: { frontmost, chat, selection, accessibility }.
 */
export async function startApp({ infloww = {}, env = {} } = {}) {
  const dir = await mkdtemp(path.join(runDir, "app-"));
  const inflowwDir = path.join(dir, "infloww");
  await mkdir(inflowwDir);
  const fake = new FakeInfloww(inflowwDir);
  if (infloww.frontmost !== undefined) await fake.setFrontmost(infloww.frontmost);
  if (infloww.chat !== undefined) await fake.setChat(infloww.chat);
  if (infloww.selection !== undefined) await fake.setSelection(infloww.selection);
  if (infloww.accessibility !== undefined) await fake.setAccessibility(infloww.accessibility);

  const port = await freePort();
  const logPath = path.join(dir, "app.log");
  // A file rather than pipes: helpers the app starts may inherit its output and outlive
  // it, and an open pipe would keep this test process waiting for them.
  const log = openSync(logPath, "a");
  const startedAt = Date.now();
  const child = spawn(appBinary, [], {
    env: {
      ...process.env,
      PATH: `${fakeInflowwDir}:${process.env.PATH}`,
      FAKE_INFLOWW_STATE: inflowwDir,
      FAKE_INFLOWW_CLIPBOARD: "x11",
      QTWEBENGINE_DISABLE_SANDBOX: "1",
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      XDG_DATA_HOME: path.join(dir, "data"),
      XDG_CONFIG_HOME: path.join(dir, "config"),
      XDG_CACHE_HOME: path.join(dir, "cache"),
      ...env,
    },
    stdio: ["ignore", log, log],
  });
  closeSync(log);
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));

  const browserURL = `http://127.0.0.1:${port}`;
  await waitFor(async () => {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`the app ended during start-up:\n${await readFile(logPath, "utf8")}`);
    }
    return fetch(`${browserURL}/json/version`).then((response) => response.ok, () => false);
  }, "the app's DevTools endpoint", 30_000, 100);
  const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
  return new App({ child, dir, browser, infloww: fake, startedAt, exited, logPath });
}

/** The tray icon's centre on screen: the small "parleybird" window the tray host embedded. */
export async function trayIconPosition() {
  const icon = /"parleybird": \("parleybird" "parleybird"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)/;
  return waitFor(async () => {
    const { stdout } = await run("xwininfo", ["-root", "-tree"]);
    for (const line of stdout.split("\n")) {
      const match = icon.exec(line);
      if (!match) continue;
      const [width, height, x, y] = match.slice(1).map(Number);
      if (width >= 8 && width < 64 && x >= 0 && y >= 0) {
        return { x: x + Math.floor(width / 2), y: y + Math.floor(height / 2) };
      }
    }
    return null;
  }, "the tray icon (is trayer running?)");
}

/** Clicks the tray icon: button 1 (left) or 3 (right, opens the menu). */
export async function clickTrayIcon(button = 1) {
  const { x, y } = await trayIconPosition();
  await run("xdotool", ["mousemove", String(x), String(y), "click", String(button)]);
}
