// The desktop shell end to end: pages, page bridge, global hotkey, tray and quit.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import http from "node:http";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";

import {
  appBinary,
  clickTrayIcon,
  pressHotkey,
  pressKeys,
  setClipboard,
  sleep,
  startApp,
  waitFor,
} from "./lib/harness.mjs";

/** Runs the binary to its end with `env` changes (undefined removes a variable). */
function runToEnd(env) {
  const merged = { ...process.env, QTWEBENGINE_DISABLE_SANDBOX: "1", ...env };
  for (const [name, value] of Object.entries(merged)) if (value === undefined) delete merged[name];
  return new Promise((resolve) => {
    const child = spawn(appBinary, [], { env: merged, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), 20_000);
    child.once("close", (code) => {
      clearTimeout(timer);
      resolve({ code, stderr });
    });
  });
}

/** Living children of `parent` running `name` with no arguments. */
async function childrenWithoutArguments(parent, name) {
  const found = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, "utf8").catch(() => null);
    if (!stat) continue;
    const comm = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
    const [state, ppid] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(ppid) !== parent || comm !== name || state === "Z") continue;
    const argv = (await readFile(`/proc/${entry}/cmdline`, "utf8").catch(() => "")).split("\0").filter(Boolean);
    if (argv.length === 1) found.push(Number(entry));
  }
  return found;
}

/** Whether `pid` still runs (a zombie, or a number taken again by another program, does not). */
async function runs(pid, name) {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
  return stat !== null && stat.includes(`(${name})`) && stat[stat.lastIndexOf(")") + 2] !== "Z";
}

const chat = ["Inbox", "hey love", "did you see my message from earlier?", "Send"].join("\n");

describe("the running app", () => {
  let app;
  before(async () => {
    app = await startApp({ infloww: { frontmost: "Finder", chat } });
  });
  after(() => app?.stop());

  test("both windows load the embedded page at their routes", async () => {
    for (const route of ["panel", "settings"]) {
      const page = await app.page(route);
      assert.match(page.url(), new RegExp(`^parleybird://app/index\\.html#/${route}$`));
      const rendered = await page.evaluate(() => document.getElementById("root")?.childElementCount ?? 0);
      assert.ok(rendered > 0, `the ${route} page rendered nothing: its scripts did not load`);
      assert.deepEqual(await app.call(route, "app.getName"), { ok: true, value: "parleybird" });
    }
    // The hidden panel's page must idle: Chromium throttles only pages it knows are hidden.
    const visibility = (route) => app.page(route).then((page) => page.evaluate(() => document.visibilityState));
    assert.equal(await visibility("panel"), "hidden");
    assert.equal(await visibility("settings"), "visible");
  });

  test("commands reach the core and rejections arrive as the plain error text", async () => {
    const cases = [
      ["set_live_mode", { enabled: true }, { ok: true, value: null }],
      ["get_live_mode", {}, { ok: true, value: true }],
      ["set_live_mode", { enabled: false }, { ok: true, value: null }],
      ["nope", {}, { ok: false, value: "unknown command: nope" }],
      ["globalShortcut.register", {}, { ok: false, value: "unknown command: globalShortcut.register" }],
    ];
    for (const [name, args, expected] of cases) {
      assert.deepEqual(await app.call("settings", name, args), expected, name);
    }

    await app.infloww.setAccessibility(false);
    assert.deepEqual(await app.call("settings", "read_infloww_fan_line"), { ok: false, value: "accessibility_denied" });
    await app.infloww.setAccessibility(true);

    const badArgs = await app.call("panel", "paste_text", { text: "hi" });
    assert.equal(badArgs.ok, false);
    assert.equal(typeof badArgs.value, "string");
    assert.match(badArgs.value, /alsoSend/);
  });

  test("a page's own requests never leave the process; only the allow-listed fetch facility goes out", async () => {
    let hits = 0;
    const server = http.createServer((request, response) => {
      hits += 1;
      response.end("ok");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const url = `http://127.0.0.1:${server.address().port}/`;
    try {
      const page = await app.page("panel");
      const direct = await page.evaluate((url) => fetch(url).then(() => "fetched", () => "refused"), url);
      assert.equal(direct, "refused");
      const viaFacility = await app.call("panel", "http.fetch", { url, method: "GET", headers: {}, body: null });
      assert.deepEqual(viaFacility, { ok: false, value: `url not allowed: ${url}` });
      assert.equal(hits, 0);
    } finally {
      server.close();
    }
  });

  test("the hotkey opens the panel with the selected text", async () => {
    await app.infloww.setSelection("are you free tonight?");
    const since = Date.now();
    await pressHotkey();
    const event = await app.waitForEvent("panel", "panel://open", { since });
    assert.deepEqual(Object.keys(event.payload), ["selection", "source"]);
    assert.deepEqual(event.payload, { selection: "are you free tonight?", source: "hotkey" });
    assert.deepEqual(await app.call("settings", "window.isVisible", { label: "panel" }), { ok: true, value: true });
    await app.infloww.setSelection(null);
  });

  test("the hotkey works with NumLock or CapsLock on", async () => {
    // Without --clearmodifiers: xdotool would lift the lock for the press.
    const xdotool = (...args) => promisify(execFile)("xdotool", args);
    await app.infloww.setSelection("locked?");
    for (const lock of ["Num_Lock", "Caps_Lock"]) {
      await xdotool("key", lock);
      try {
        const since = Date.now();
        await xdotool("key", "ctrl+shift+space");
        const event = await app.waitForEvent("panel", "panel://open", { since });
        assert.equal(event.payload.selection, "locked?", lock);
      } finally {
        await xdotool("key", lock);
      }
    }
    await app.infloww.setSelection(null);
  });

  test("with an empty clipboard and Infloww in front the hotkey opens the fan's last line", async () => {
    await setClipboard("");
    await app.infloww.setFrontmost("Infloww");
    const since = Date.now();
    await pressHotkey();
    const event = await app.waitForEvent("panel", "panel://open", { since });
    assert.deepEqual(event.payload, { selection: "did you see my message from earlier?", source: "hotkey-infloww" });
    await app.infloww.setFrontmost("Finder");
  });

  test("a left click on the tray icon toggles the panel", async () => {
    await app.call("panel", "hide_panel");
    const visible = async () => (await app.call("settings", "window.isVisible", { label: "panel" })).value;
    const since = Date.now();
    await clickTrayIcon(1);
    await waitFor(visible, "the panel to show");
    const event = await app.waitForEvent("panel", "panel://open", { since });
    assert.deepEqual(event.payload, { selection: "", source: "tray-click" });
    await sleep(300);  // a second click this soon would count as a double click
    await clickTrayIcon(1);
    await waitFor(async () => !(await visible()), "the panel to hide");
  });

  test("closing the settings window only hides it; the hotkey and the tray still work", async () => {
    const visible = async (label) => (await app.call("panel", "window.isVisible", { label })).value;
    await app.call("panel", "window.close", { label: "settings" });
    await waitFor(async () => !(await visible("settings")), "the settings window to hide");

    await app.infloww.setSelection("still there?");
    const since = Date.now();
    await pressHotkey();
    const event = await app.waitForEvent("panel", "panel://open", { since });
    assert.deepEqual(event.payload, { selection: "still there?", source: "hotkey" });
    await app.infloww.setSelection(null);

    await clickTrayIcon(3);
    await sleep(300);
    await pressKeys("Down", "Down", "Down", "Return");  // "Settings..."
    await waitFor(() => visible("settings"), "Settings... to show the window again");
  });

  test("Toggle Live Mode flips the flag and tells every window", async () => {
    const since = Date.now();
    await clickTrayIcon(3);
    await sleep(300);
    await pressKeys("Down", "Down", "Return");  // the second item
    for (const route of ["panel", "settings"]) {
      const event = await app.waitForEvent(route, "live://state-changed", { since });
      assert.equal(event.payload, true);
    }
    assert.deepEqual(await app.call("settings", "get_live_mode"), { ok: true, value: true });
  });

  test("a start-up that cannot have the global shortcut fails with the reason", async () => {
    const cases = [
      [{}, /running the application failed: .*Ctrl\+Shift\+Space is already taken/],
      [{ DISPLAY: undefined, WAYLAND_DISPLAY: undefined, QT_QPA_PLATFORM: undefined }, /no display/],
    ];
    for (const [env, reason] of cases) {
      const { code, stderr } = await runToEnd(env);
      assert.notEqual(code, 0, stderr);
      assert.match(stderr, reason);
    }
  });

  test("Quit parleybird ends the process with status 0, and the osascript waiting for the hotkey with it", async () => {
    const [spare] = await waitFor(async () => {
      // The watchers' own runs carry their script as an argument.
      const found = await childrenWithoutArguments(app.child.pid, "osascript");
      return found.length > 0 && found;
    }, "the osascript waiting for the hotkey");
    await clickTrayIcon(3);
    await sleep(300);
    await pressKeys("Up", "Return");  // the last item
    const result = await Promise.race([app.exited, sleep(10_000).then(() => "still running")]);
    assert.deepEqual(result, { code: 0, signal: null });
    await waitFor(async () => !(await runs(spare, "osascript")), "the waiting osascript to end");
  });
});
