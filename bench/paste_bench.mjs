// Benchmark, not a test: a click on a panel draft -> the reply in the stand-in Infloww's
// composer, in the real app, beside the fixed waits a paste is built from (180 ms before
// the keys, 40 ms before the paste keystroke). While each paste runs, the page pings the
// GUI thread through the bridge back to back with a command that answers at once; the
// longest round trip is how long the GUI thread stalled.
// Run it with `bash bench/desktop_bench.sh paste_bench`.
import { sleep, waitFor } from "../tests/e2e/lib/harness.mjs";
import { serviceAccount, startPanelApp, waitForDrafts, writeComposer } from "../tests/e2e/panel_fixture.mjs";

const RUNS = Number(process.env.PASTE_BENCH_RUNS ?? 50);
const FIXED_WAITS_MS = 220;
const GOAL_STALL_MS = 16;

// Installed in the panel page: pings the GUI thread until stopped; the longest round trip.
function startPings() {
  const pings = { longest: 0, count: 0, running: true };
  window.__pasteBenchPings = pings;
  (async () => {
    while (pings.running) {
      const started = performance.now();
      await window.__pbE2E.call("get_live_mode", {});
      pings.longest = Math.max(pings.longest, performance.now() - started);
      pings.count += 1;
    }
  })();
}

function stopPings() {
  const pings = window.__pasteBenchPings;
  pings.running = false;
  return { longest: pings.longest, count: pings.count };
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

const account = await serviceAccount();
const { app, page } = await startPanelApp({ config: account, infloww: { frontmost: "Infloww" } });
try {
  await app.call("settings", "trigger_panel", { selection: "are you free tonight?" });
  const drafts = await waitForDrafts(page);

  // The same pings over windows as long as a paste with nothing else going on: what the
  // renderer and the bridge cost by themselves.
  const idle = [];
  for (let i = 0; i < 10; i++) {
    await page.evaluate(startPings);
    await sleep(400);
    idle.push((await page.evaluate(stopPings)).longest);
  }

  const pastes = [];
  const stalls = [];
  for (let i = 0; i < RUNS; i++) {
    await writeComposer(app, "");
    const index = i % drafts.length;
    await page.evaluate(startPings);
    const started = performance.now();
    await page.click(`.panel-draft:nth-of-type(${index + 1})`);
    await waitFor(async () => (await app.infloww.composer()) === drafts[index], "the reply in the composer", 10_000, 1);
    pastes.push(performance.now() - started);
    // The restore after the paste is part of the work the GUI thread must not wait for.
    await app.call("panel", "probe_infloww");
    const pings = await page.evaluate(stopPings);
    stalls.push(pings.longest);
  }

  const ms = (value) => `${value.toFixed(1)} ms`;
  console.log(`click on a draft -> text in the composer, ${RUNS} pastes, stand-in Infloww`);
  console.log(`  paste          median ${ms(quantile(pastes, 0.5))}  p95 ${ms(quantile(pastes, 0.95))}  fixed waits ${FIXED_WAITS_MS} ms`);
  console.log(`  beyond waits   median ${ms(quantile(pastes, 0.5) - FIXED_WAITS_MS)}  p95 ${ms(quantile(pastes, 0.95) - FIXED_WAITS_MS)}`);
  const longest = Math.max(...stalls);
  console.log(
    `  GUI thread     longest bridge round trip per paste: median ${ms(quantile(stalls, 0.5))}  p95 ${ms(quantile(stalls, 0.95))}  max ${ms(longest)};` +
      ` per idle window of 400 ms: median ${ms(quantile(idle, 0.5))}  max ${ms(Math.max(...idle))}`,
  );
  console.log(`                 goal: p95 under ${GOAL_STALL_MS} ms (one frame): ${quantile(stalls, 0.95) < GOAL_STALL_MS ? "met" : "not met"}`);
} finally {
  await app.stop();
}
