// The drafting model end to end: signed in as the service's operator, the chatter sets a
// model in the advanced screen's "drafting model" section, pointing at a stand-in
// OpenAI-compatible server this test starts, tests it, saves it, and the panel shows the
// model's drafts; with the model down, the panel shows offline drafts marked as such.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";

import { pressHotkey, serviceUrl, waitFor } from "./lib/harness.mjs";
import { startPanelApp, waitForDrafts } from "./panel_fixture.mjs";
import { clickButton, service } from "./settings_pages.mjs";

const operatorPassword = process.env.PB_E2E_OPERATOR_PASSWORD ?? null;
const skip =
  serviceUrl === null
    ? "the local drafting service is not built"
    : operatorPassword === null && "run.sh gave the service no operator password";

const modelDrafts = ["mmm, the model hears you. how was your day?", "the model missed you. what are you up to?", "tell the model more?"];
const section = 'section[aria-label="drafting model"]';

/** An OpenAI-compatible chat-completions endpoint on loopback; `down` makes it answer 503. */
async function startStandInProvider() {
  const provider = { requests: [], down: false };
  const server = createServer((req, res) => {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      provider.requests.push({ path: req.url, authorization: req.headers.authorization, body: JSON.parse(body) });
      if (req.method !== "POST" || req.url !== "/v1/chat/completions" || provider.down) {
        res.writeHead(503, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ error: { message: "the stand-in model is down" } }));
        return;
      }
      const { messages } = provider.requests.at(-1).body;
      const n = Number(/Write exactly (\d+)/.exec(messages[0].content)?.[1] ?? 3);
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ choices: [{ message: { role: "assistant", content: JSON.stringify(modelDrafts.slice(0, n)) } }] }));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  provider.baseUrl = `http://127.0.0.1:${server.address().port}/v1`;
  provider.close = () => new Promise((resolve) => server.close(resolve));
  return provider;
}

async function typeInto(page, selector, text) {
  await page.click(selector, { count: 3 });
  await page.keyboard.press("Backspace");
  await page.type(selector, text);
}

const statusText = (page) => page.$eval(`${section} .model-status`, (el) => el.textContent);
const offlineMarks = (page) =>
  page.$$eval(".panel-draft", (cards) => cards.map((card) => card.querySelector(".panel-draft-offline") !== null));

describe("the drafting model, set up from the app", { skip }, () => {
  let provider;
  let app;
  let panel;
  let settings;
  let token;

  before(async () => {
    provider = await startStandInProvider();
    ({ token } = await (
      await fetch(`${serviceUrl}/login`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ password: operatorPassword }),
      })
    ).json());
    const creator = await service("POST", "/creators", token, {
      name: "Mia",
      niche: "fitness",
      voice_traits: "warm, playful",
      banned_words: "",
      notes: "",
    });
    ({ app, page: panel } = await startPanelApp({
      config: { token, creatorId: String(creator.id) },
      infloww: { frontmost: "Infloww", chat: ["Mia", "hey love", "are you free tonight?"].join("\n") },
    }));
    settings = await app.page("settings");
  });
  after(async () => {
    // The service is shared by every test file: back to offline drafting.
    if (token) await service("POST", "/config", token, { base_url: null, model: null, api_key: null });
    await app?.stop();
    await provider?.close();
  });

  test("the advanced screen tests and saves a model; the service keeps it", async () => {
    await clickButton(settings, "show advanced");
    const address = `${section} input[placeholder="https://api.openai.com/v1"]`;
    await settings.waitForSelector(address);
    await typeInto(settings, address, provider.baseUrl);
    await typeInto(settings, `${section} input[placeholder="e.g. gpt-4o-mini, llama3.1"]`, "stand-in-model");
    await typeInto(settings, `${section} input[type="password"]`, "sk-e2e-provider-key-4242");

    await clickButton(settings, "test", { within: section });
    const tested = await waitFor(async () => {
      const text = await statusText(settings);
      return text.startsWith("ok") || text.startsWith("failed") ? text : null;
    }, "the test's result");
    assert.match(tested, /^ok — the model answered in \d+ ms: “mmm, the model hears you\. how was your day\?”$/);
    assert.equal(provider.requests.at(-1).authorization, "Bearer sk-e2e-provider-key-4242");
    assert.equal((await service("GET", "/config", token)).origin, "none", "a test saves nothing");

    await clickButton(settings, "save model", { within: section });
    await waitFor(async () => (await statusText(settings)) === "saved", "the model saved");
    const saved = await service("GET", "/config", token);
    assert.deepEqual(
      { base_url: saved.provider.base_url, model: saved.provider.model, api_key: saved.provider.api_key },
      { base_url: provider.baseUrl, model: "stand-in-model", api_key: "…4242" },
    );
    assert.equal(await settings.$eval(`${section} input[type="password"]`, (el) => el.value), "");
    assert.equal((await app.log()).includes("sk-e2e-provider-key"), false);
  });

  test("the panel shows the model's drafts unmarked, and marked offline drafts while the model is down", async () => {
    await app.infloww.setSelection("are you free tonight?");
    await pressHotkey();
    assert.deepEqual(await waitForDrafts(panel), modelDrafts);
    assert.deepEqual(await offlineMarks(panel), [false, false, false]);
    const prompt = provider.requests.at(-1).body.messages;
    assert.equal(prompt[1].content, "are you free tonight?");
    assert.match(prompt[0].content, /asks to meet in person/);

    provider.down = true;
    await app.infloww.setSelection("can we meet up irl?");
    await pressHotkey();
    await waitFor(async () => {
      const marks = await offlineMarks(panel);
      return marks.length === 3 && marks.every(Boolean);
    }, "three drafts marked offline");
    assert.equal((await waitForDrafts(panel)).some((text) => modelDrafts.includes(text)), false);
    assert.equal(provider.requests.at(-1).body.messages[1].content, "can we meet up irl?");
  });
});
