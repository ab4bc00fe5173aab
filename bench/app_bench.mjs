// Figures for the desktop app (not a test): start-up time to the settings page, idle
// memory and idle CPU of the whole process tree, each beside a bare one-window QtWebEngine
// page measured in the same run, and the hotkey's latency to "panel://open". Run through
// bench/app_bench.sh.
import { spawn } from "node:child_process";
import { mkdtemp, readdir, readFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";

import { buildDir, fakeInflowwDir, sleep, startApp, waitFor } from "../tests/e2e/lib/harness.mjs";
import { quantile, reportGoal } from "./goals.mjs";

const STARTS = 5;
// Each program keeps one cache folder across its starts, as on a chatter's machine: the
// GL shader caches (Mesa's and Qt's) live there, and a cold one costs a start 75-150 ms of
// shader compiling. Both are warmed by one start that is not counted.
const appCache = await mkdtemp(path.join(process.env.PB_E2E_RUN_DIR ?? os.tmpdir(), "app-cache-"));
const bareCache = await mkdtemp(path.join(process.env.PB_E2E_RUN_DIR ?? os.tmpdir(), "bare-cache-"));
const startAppWarm = (options = {}) => startApp({ ...options, env: { ...options.env, XDG_CACHE_HOME: appCache } });
const PRESSES = 20;
const IDLE_MS = 5_000;
// /proc counts CPU time in 10 ms ticks: over 20 s one tick is 0.05 % of a core.
const CPU_WINDOW_MS = 20_000;
const CAPTURE_WAIT_MS = 120;  // the routine's fixed wait between copy and clipboard read
const COPY_SCRIPT = 'tell application "System Events" to keystroke "c" using {command down}';

const summary = (values, unit) =>
  `median ${quantile(values, 0.5).toFixed(0)} ${unit}, p95 ${quantile(values, 0.95).toFixed(0)} ${unit} ` +
  `(min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}, n=${values.length})`;

/** The pid and every descendant of it. */
async function processTree(root) {
  const children = new Map();
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, "utf8").catch(() => null);
    if (!stat) continue;
    const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const tree = [];
  const visit = (pid) => {
    tree.push(pid);
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(root);
  return tree;
}

/** What a process is, for the memory breakdown: its program, or its web engine role. */
async function processRole(pid) {
  // Chromium's helpers rewrite their command line as one space-separated string.
  const args = (await readFile(`/proc/${pid}/cmdline`, "utf8").catch(() => "")).split(/[\0 ]/);
  const type = args.find((arg) => arg.startsWith("--type="));
  return type ? type.slice("--type=".length) : path.basename(args[0] ?? "?");
}

/**
 * Proportional set size of a process tree in MiB, how many processes it has, and each
 * process's share ("main 187 + renderer 79 + ...").
 */
async function treePss(root) {
  const pids = await processTree(root);
  let kib = 0;
  const parts = [];
  for (const pid of pids) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
    const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
    if (!match) continue;
    kib += Number(match[1]);
    const role = pid === root ? "main" : await processRole(pid);
    parts.push(`${role} ${(Number(match[1]) / 1024).toFixed(0)}`);
  }
  return { mib: kib / 1024, processes: pids.length, parts: parts.join(" + ") };
}

/** CPU seconds (user + system) used so far by a process tree. */
async function treeCpuSeconds(root) {
  let ticks = 0;
  for (const pid of await processTree(root)) {
    const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
    if (!stat) continue;
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
  }
  return ticks / 100;  // USER_HZ
}

/** Share of one core the process tree uses over CPU_WINDOW_MS of doing nothing. */
async function idleCpu(root) {
  const before = await treeCpuSeconds(root);
  await sleep(CPU_WINDOW_MS);
  return ((await treeCpuSeconds(root)) - before) / (CPU_WINDOW_MS / 1000);
}

async function settingsLoadedAt(app) {
  const page = await app.page("settings");
  return page.evaluate(async () => {
    while (document.readyState !== "complete") await new Promise((resolve) => setTimeout(resolve, 20));
    await new Promise((resolve) => setTimeout(resolve, 0));
    const [navigation] = performance.getEntriesByType("navigation");
    return performance.timeOrigin + navigation.loadEventEnd;
  });
}

/** The bare page started; `loaded` is the time from its start to its page's load. */
async function startBare() {
  const startedAt = Date.now();
  const bare = spawn(path.join(buildDir, "native/shell/pb_bare_webview"), [], {
    env: { ...process.env, QTWEBENGINE_DISABLE_SANDBOX: "1", XDG_CACHE_HOME: bareCache },
    stdio: ["ignore", "pipe", "ignore"],
  });
  let output = "";
  let loaded = null;
  bare.stdout.on("data", (chunk) => {
    output += chunk;
    if (loaded === null && output.includes("loaded")) loaded = Date.now() - startedAt;
  });
  await waitFor(() => loaded !== null, "the bare page to load", 30_000, 5);
  return {
    bare,
    loaded,
    async stop() {
      const tree = await processTree(bare.pid);
      bare.kill("SIGTERM");
      await new Promise((resolve) => bare.once("exit", resolve));
      // Its web engine helpers keep the output pipe open if they outlive it.
      for (const pid of tree.slice(1)) {
        try {
          process.kill(pid, "SIGKILL");
        } catch {
          // already gone
        }
      }
      bare.stdout.destroy();
    },
  };
}

/** Start-up of the app and of the bare page, taken in turns so that both see the same machine. */
async function startUp() {
  const app = [];
  const bare = [];
  for (let i = 0; i <= STARTS; i++) {
    const started = await startBare();
    await started.stop();
    const running = await startAppWarm();
    const loaded = (await settingsLoadedAt(running)) - running.startedAt;
    await running.stop();
    if (i === 0) continue;  // the warm-up
    bare.push(started.loaded);
    app.push(loaded);
  }
  const ratio = quantile(app, 0.5) / quantile(bare, 0.5);
  console.log(`start to settings page loaded: ${summary(app, "ms")}`);
  console.log(`start to bare page loaded:     ${summary(bare, "ms")}`);
  console.log(`  ratio of the medians ${ratio.toFixed(2)}`);
  reportGoal(
    "start -> settings page loaded",
    `median ${quantile(app, 0.5).toFixed(0)} ms, bare page ${quantile(bare, 0.5).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`,
    "ratio <= 1.20",
    ratio <= 1.2,
  );
}

async function bareIdle() {
  const started = await startBare();
  await sleep(IDLE_MS);
  const pss = await treePss(started.bare.pid);
  const cpu = await idleCpu(started.bare.pid);
  await started.stop();
  return { pss, cpu };
}

/**
 * Sends xdotool commands through one xdotool process that reads them from its input, so a
 * press costs no process start, and with no pause between the chord's keys (xdotool's own
 * is 12 ms): the figure is the app's, not the harness's.
 */
function startKeyboard() {
  const xdotool = spawn("xdotool", ["-"], { stdio: ["pipe", "ignore", "ignore"] });
  return {
    press: (keys) => xdotool.stdin.write(`key --clearmodifiers --delay 0 ${keys}\n`),
    stop: () => {
      xdotool.stdin.end();
      return new Promise((resolve) => xdotool.once("exit", resolve));
    },
  };
}

/** The stand-in osascript started for the copy keystroke, given as an argument or (`waiting`) on its input. */
function startCopy(app, waiting) {
  const child = spawn(path.join(fakeInflowwDir, "osascript"), waiting ? [] : ["-e", COPY_SCRIPT], {
    env: { ...process.env, FAKE_INFLOWW_STATE: app.infloww.dir, FAKE_INFLOWW_CLIPBOARD: "x11" },
    stdio: [waiting ? "pipe" : "ignore", "ignore", "ignore"],
  });
  const exited = new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", resolve);
  });
  return { child, exited };
}

/**
 * How long the stand-in osascript takes to run the copy keystroke by itself: started for
 * it, and (as the app runs it) already started and waiting for the script on its input.
 */
async function copyScriptRuns(app, runs) {
  const started = [];
  const waiting = [];
  for (let i = 0; i < runs; i++) {
    await app.infloww.setSelection(`copied by itself ${i}`);
    let since = performance.now();
    await startCopy(app, false).exited;
    started.push(performance.now() - since);

    const spare = startCopy(app, true);
    await sleep(250);
    await app.infloww.setSelection(`copied by a waiting one ${i}`);
    since = performance.now();
    spare.child.stdin.end(COPY_SCRIPT);
    await spare.exited;
    waiting.push(performance.now() - since);
  }
  return { started, waiting };
}

async function memoryCpuAndHotkey() {
  const app = await startAppWarm({ infloww: { frontmost: "Finder" } });
  await settingsLoadedAt(app);
  await app.page("panel");
  await sleep(IDLE_MS);
  const appPss = await treePss(app.child.pid);

  const keyboard = startKeyboard();
  const latencies = [];
  for (let i = 0; i < PRESSES; i++) {
    await app.infloww.setSelection(`are you there? ${i}`);
    await app.call("settings", "hide_panel");
    await sleep(250);
    const pressedAt = Date.now();
    keyboard.press("ctrl+shift+space");
    const event = await app.waitForEvent("panel", "panel://open", { since: pressedAt });
    latencies.push(event.at - pressedAt - CAPTURE_WAIT_MS);
  }
  await keyboard.stop();
  const copies = await copyScriptRuns(app, 10);
  await app.call("settings", "hide_panel");
  // Idle as a chatter leaves it, with no DevTools client attached (the bare page has none).
  await app.browser.disconnect();
  await sleep(IDLE_MS);
  const appCpu = await idleCpu(app.child.pid);
  await app.stop();

  const bare = await bareIdle();
  const memoryRatio = appPss.mib / bare.pss.mib;
  console.log(
    `idle memory (PSS, process tree): app ${appPss.mib.toFixed(1)} MiB in ${appPss.processes} processes, ` +
      `bare one-window QtWebEngine page ${bare.pss.mib.toFixed(1)} MiB in ${bare.pss.processes} processes, ` +
      `ratio ${memoryRatio.toFixed(2)}`,
  );
  console.log(`  app MiB:  ${appPss.parts}`);
  console.log(`  bare MiB: ${bare.pss.parts}`);
  reportGoal(
    "idle memory, both windows loaded",
    `app ${appPss.mib.toFixed(0)} MiB, bare page ${bare.pss.mib.toFixed(0)} MiB, ratio ${memoryRatio.toFixed(2)}`,
    "ratio <= 1.10",
    memoryRatio <= 1.1,
  );
  console.log(
    `idle CPU, settings shown and panel hidden: ${(appCpu * 100).toFixed(2)} % of one core ` +
      `(bare page: ${(bare.cpu * 100).toFixed(2)} %)`,
  );
  reportGoal(
    "idle CPU, settings shown, panel hidden",
    `${(appCpu * 100).toFixed(2)} % of a core, bare page ${(bare.cpu * 100).toFixed(2)} %`,
    "<= 0.3 %",
    appCpu <= 0.003,
  );
  const median = quantile(latencies, 0.5);
  const p95 = quantile(latencies, 0.95);
  console.log(`hotkey press to "panel://open" in the page, minus the ${CAPTURE_WAIT_MS} ms wait: ${summary(latencies, "ms")}`);
  console.log(`  the stand-in osascript's copy keystroke by itself, started for it: ${summary(copies.started, "ms")}`);
  console.log(`    and already waiting on its input, as the app runs it:     ${summary(copies.waiting, "ms")}`);
  reportGoal(
    'hotkey -> "panel://open", beyond the 120 ms wait',
    `median ${median.toFixed(0)} ms, p95 ${p95.toFixed(0)} ms (stand-in's copy alone, on a waiting process: median ${quantile(copies.waiting, 0.5).toFixed(0)} ms)`,
    "median <= 15 ms, p95 <= 30 ms",
    median <= 15 && p95 <= 30,
  );
}

await startUp();
await memoryCpuAndHotkey();
