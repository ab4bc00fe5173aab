// Figures for the desktop app (not a test): start-up time to the settings page, idle
// memory of the whole process tree beside a bare one-window QtWebEngine page, idle CPU,
// and the hotkey's latency to "panel://open". Run through bench/app_bench.sh.
import { spawn } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";

import { buildDir, pressHotkey, sleep, startApp, waitFor } from "../tests/e2e/lib/harness.mjs";

const STARTS = 3;
const PRESSES = 10;
const IDLE_MS = 5_000;
const CAPTURE_WAIT_MS = 120;  // the routine's fixed wait between copy and clipboard read

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = (values, unit) =>
  `median ${median(values).toFixed(0)} ${unit} (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}, n=${values.length})`;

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

/** Proportional set size of a process tree in MiB, and how many processes it has. */
async function treePss(root) {
  const pids = await processTree(root);
  let kib = 0;
  for (const pid of pids) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
    const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
    if (match) kib += Number(match[1]);
  }
  return { mib: kib / 1024, processes: pids.length };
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

async function settingsLoadedAt(app) {
  const page = await app.page("settings");
  return page.evaluate(async () => {
    while (document.readyState !== "complete") await new Promise((resolve) => setTimeout(resolve, 20));
    await new Promise((resolve) => setTimeout(resolve, 0));
    const [navigation] = performance.getEntriesByType("navigation");
    return performance.timeOrigin + navigation.loadEventEnd;
  });
}

async function startUp() {
  const times = [];
  for (let i = 0; i < STARTS; i++) {
    const app = await startApp();
    times.push((await settingsLoadedAt(app)) - app.startedAt);
    await app.stop();
  }
  console.log(`start to settings page loaded: ${summary(times, "ms")}`);
}

async function bareWebViewPss() {
  const bare = spawn(path.join(buildDir, "native/shell/pb_bare_webview"), [], {
    env: { ...process.env, QTWEBENGINE_DISABLE_SANDBOX: "1" },
    stdio: ["ignore", "pipe", "ignore"],
  });
  let output = "";
  bare.stdout.on("data", (chunk) => (output += chunk));
  await waitFor(() => output.includes("loaded"), "the bare page to load", 30_000);
  await sleep(IDLE_MS);
  const pss = await treePss(bare.pid);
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
  return pss;
}

async function memoryAndHotkey() {
  const app = await startApp({ infloww: { frontmost: "Finder" } });
  await settingsLoadedAt(app);
  await app.page("panel");
  await sleep(IDLE_MS);
  const appPss = await treePss(app.child.pid);
  const cpuBefore = await treeCpuSeconds(app.child.pid);
  await sleep(IDLE_MS);
  const idleCpu = ((await treeCpuSeconds(app.child.pid)) - cpuBefore) / (IDLE_MS / 1000);

  const latencies = [];
  for (let i = 0; i < PRESSES; i++) {
    await app.infloww.setSelection(`are you there? ${i}`);
    await app.call("settings", "hide_panel");
    await sleep(200);
    const pressedAt = Date.now();
    await pressHotkey();
    const event = await app.waitForEvent("panel", "panel://open", { since: pressedAt });
    latencies.push(event.at - pressedAt - CAPTURE_WAIT_MS);
  }
  await app.stop();

  const bare = await bareWebViewPss();
  console.log(
    `idle memory (PSS, process tree): app ${appPss.mib.toFixed(1)} MiB in ${appPss.processes} processes, ` +
      `bare one-window QtWebEngine page ${bare.mib.toFixed(1)} MiB in ${bare.processes} processes, ` +
      `ratio ${(appPss.mib / bare.mib).toFixed(2)}`,
  );
  console.log(`idle CPU, settings shown and panel hidden: ${(idleCpu * 100).toFixed(1)} % of one core`);
  console.log(`hotkey press to "panel://open" in the page, minus the ${CAPTURE_WAIT_MS} ms wait: ${summary(latencies, "ms")}`);
}

await startUp();
await memoryAndHotkey();
