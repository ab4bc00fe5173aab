// Benchmark, not a test: the time from "panel://open" to the drafts painted in the real app,
// with the local drafting service, split into the service's share (the /suggest fetch, from
// the page's request over the bridge to its answer) and the page's share (everything else:
// reading the settings, the fixed 30 ms wait before drafting, rendering and painting).
// Goal: at the 95th percentile, the 30 ms wait, the service and at most 10 ms of page work.
// Run it with `bash bench/desktop_bench.sh panel_bench`.
import { serviceUrl, waitFor } from "../tests/e2e/lib/harness.mjs";
import { serviceAccount, startPanelApp } from "../tests/e2e/panel_fixture.mjs";
import { quantile, reportGoal } from "./goals.mjs";

const RUNS = Number(process.env.PANEL_BENCH_RUNS ?? 40);
const messages = [
  "are you free tonight?",
  "did you see my message from earlier?",
  "what are you up to this weekend?",
  "i miss talking to you",
  "can i get something special just for me?",
];

// Installed in the panel page beside the harness's probe: timestamps (performance.now) of one
// open, of its /suggest fetch leaving and coming back over the bridge, and of its paint.
function installProbe() {
  const SIGNAL = 1;
  const INVOKE = 6;
  const transport = window.qt.webChannelTransport;
  const probe = { run: null };
  window.__panelBench = probe;
  const send = transport.send.bind(transport);
  transport.send = (message) => {
    const data = typeof message === "string" ? JSON.parse(message) : message;
    const [id, name, args] = Array.isArray(data.args) ? data.args : [];
    if (probe.run && data.type === INVOKE && name === "http.fetch" && String(args?.url).endsWith("/suggest")) {
      probe.run.fetchId = id;
      probe.run.fetchStart = performance.now();
    }
    send(message);
  };
  const receive = transport.onmessage;
  transport.onmessage = (message) => {
    const data = typeof message.data === "string" ? JSON.parse(message.data) : message.data;
    if (data.type === SIGNAL && data.object === "pb" && Array.isArray(data.args)) {
      const [first] = data.args;
      if (data.args.length === 2 && first === "panel://open") probe.run = { open: performance.now() };
      else if (data.args.length === 3 && probe.run && first === probe.run.fetchId) probe.run.fetchEnd = performance.now();
    }
    receive(message);
  };
  new MutationObserver(() => {
    const run = probe.run;
    if (!run || run.fetchEnd === undefined || run.painting) return;
    if (document.querySelectorAll(".panel-draft").length === 0) return;
    run.painting = true;
    run.committed = performance.now();
    // The frame after the commit is the one that shows the drafts.
    requestAnimationFrame(() => {
      run.frame = performance.now();
      setTimeout(() => (run.painted = performance.now()), 0);
    });
  }).observe(document.body, { childList: true, subtree: true });
}

const GOAL_P95_MS = 45;

function stats(values) {
  const at = (q) => quantile(values, q).toFixed(1);
  const mean = values.reduce((sum, v) => sum + v, 0) / values.length;
  return `median ${at(0.5)} ms  p90 ${at(0.9)} ms  p95 ${at(0.95)} ms  mean ${mean.toFixed(1)} ms  min ${Math.min(...values).toFixed(1)} ms`;
}

async function directSuggest(account) {
  const started = performance.now();
  const response = await fetch(`${serviceUrl}/suggest`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${account.token}` },
    body: JSON.stringify({ creator_id: account.creatorId, fan_id: "bench", fan_message: messages[0], n: 3 }),
  });
  await response.text();
  return performance.now() - started;
}

if (!serviceUrl) throw new Error("the local drafting service is not built: nothing to measure");
const account = await serviceAccount();
const { app, page } = await startPanelApp({ config: account, infloww: { frontmost: "Finder" } });
try {
  await app.call("panel", "app.getName");
  await page.evaluate(installProbe);
  const totals = [];
  const services = [];
  const pages = [];
  const beforeFetch = [];
  const afterAnswer = [];
  const answerToCommit = [];
  const commitToFrame = [];
  const frameToPainted = [];
  for (let i = 0; i < RUNS; i++) {
    await app.call("settings", "trigger_panel", { selection: `${messages[i % messages.length]} (${i})` });
    const run = await waitFor(
      () => page.evaluate(() => (window.__panelBench.run?.painted ? window.__panelBench.run : null)),
      "the drafts painted",
    );
    const total = run.painted - run.open;
    const service = run.fetchEnd - run.fetchStart;
    totals.push(total);
    services.push(service);
    pages.push(total - service);
    beforeFetch.push(run.fetchStart - run.open);
    afterAnswer.push(run.painted - run.fetchEnd);
    answerToCommit.push(run.committed - run.fetchEnd);
    commitToFrame.push(run.frame - run.committed);
    frameToPainted.push(run.painted - run.frame);
  }
  const direct = [];
  for (let i = 0; i < RUNS; i++) direct.push(await directSuggest(account));

  console.log(`panel://open -> drafts painted, ${RUNS} opens, local service at ${serviceUrl}`);
  console.log(`  total                      ${stats(totals)}`);
  console.log(`  service (/suggest fetch)   ${stats(services)}`);
  console.log(`  page (incl. fixed 30 ms)   ${stats(pages)}`);
  console.log(`    open -> fetch sent       ${stats(beforeFetch)}   (the 30 ms wait, the settings read during it)`);
  console.log(`    answer -> painted        ${stats(afterAnswer)}`);
  console.log(`      answer -> DOM commit   ${stats(answerToCommit)}   (the bridge, the page's script, React)`);
  console.log(`      commit -> next frame   ${stats(commitToFrame)}   (waiting for the compositor's frame)`);
  console.log(`      frame -> painted       ${stats(frameToPainted)}   (style, layout, paint of that frame)`);
  console.log(`  /suggest straight from node, for comparison: ${stats(direct)}`);
  const p95 = quantile(totals, 0.95);
  reportGoal(
    '"panel://open" -> drafts painted',
    `p95 ${p95.toFixed(0)} ms (median ${quantile(totals, 0.5).toFixed(0)}; service median ${quantile(services, 0.5).toFixed(0)} ms, page median ${quantile(pages, 0.5).toFixed(0)} ms with the 30 ms wait)`,
    `p95 <= ${GOAL_P95_MS} ms`,
    p95 <= GOAL_P95_MS,
  );
} finally {
  await app.stop();
}
