// The settings window end to end: a first run from an empty data folder, Reply now, the
// win-back queue and the account key, in the real app against the local drafting service and
// the stand-in Infloww.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { serviceUrl, sleep, startApp, waitFor } from "./lib/harness.mjs";
import {
  accountCount,
  clickButton,
  readSettingsFile,
  seedDormantFan,
  service,
  stepTag,
  waitForText,
} from "./settings_pages.mjs";

const chat = (fanLine) => ["Inbox", "Dana", "hey love", fanLine, "Send"].join("\n");
const unquote = (text) => text.trim().replace(/^“/, "").replace(/”$/, "");

describe("the settings window", { skip: serviceUrl === null && "the local drafting service is not built" }, () => {
  let app;
  let page;
  let token;
  let creatorId;

  before(async () => {
    app = await startApp({
      infloww: { frontmost: "Finder", chat: chat("did you miss me?"), accessibility: "granted" },
    });
    page = await app.page("settings");
  });
  after(() => app?.stop());

  test("a first run creates an account and a starter creator, keeping the key out of settings.json", async () => {
    await waitForText(page, "parleybird setup");
    await waitFor(async () => (await stepTag(page, "Test reply")) === "ready", "step 3 to read ready", 30_000);
    assert.equal(await stepTag(page, "Grant access"), "granted");

    const settings = await readSettingsFile(app.dir);
    assert.ok(settings, "the app wrote no settings.json");
    const { config } = settings.json;
    assert.equal(config.baseUrl, serviceUrl);
    assert.match(config.creatorId, /^gfe_sweet_[0-9a-z]+$/);
    assert.equal("token" in config, false);
    assert.equal("password" in config, false);

    const stored = await app.call("settings", "credentials.get", { entry: "apiKey" });
    assert.equal(stored.ok, true);
    token = stored.value;
    assert.ok(typeof token === "string" && token.length > 12, "no api key in the credential store");
    assert.equal(settings.text.includes(token), false);

    creatorId = config.creatorId;
    const creator = await service("GET", `/creators/${creatorId}`, token);
    assert.equal(creator.name, "Sweet girlfriend (GFE)");
  });

  test("Test reply pastes one draft into Infloww's composer without sending it", async () => {
    await app.infloww.setFrontmost("Infloww");
    await clickButton(page, "test reply");
    await waitForText(page, "draft pasted", { selector: ".setup-pasted-head" });
    const pasted = unquote(await page.$eval(".setup-pasted-text", (el) => el.textContent));
    assert.ok(pasted.length > 0);

    await clickButton(page, "Start using parleybird");
    await waitForText(page, "Reply now");
    assert.equal((await readSettingsFile(app.dir)).json.first_run_onboarding_done, true);

    assert.equal(await app.infloww.composer(), pasted);
    assert.equal((await app.infloww.keys()).includes("return"), false);
  });

  test("Reply now pastes the first draft; another replaces it in the composer", async () => {
    await app.infloww.setChat(chat("what are you wearing tonight?"));
    await clickButton(page, "Reply now");
    await waitForText(page, "pasted in Infloww · press enter", { selector: ".pasted-line" });
    const first = unquote(await page.$eval(".pasted-text", (el) => el.textContent));
    assert.ok((await app.infloww.composer()).endsWith(first), "the first draft is not in the composer");

    const pastes = async () => (await app.infloww.keys()).filter((key) => key === "cmd+v").length;
    const before = await pastes();
    await clickButton(page, "↻ another");
    await waitFor(async () => (await pastes()) > before, "the next draft's paste");
    await waitForText(page, "↻ another", { selector: "button:not([disabled])" });
    const second = unquote(await page.$eval(".pasted-text", (el) => el.textContent));
    assert.equal(await app.infloww.composer(), second);
    assert.equal((await app.infloww.keys()).includes("return"), false);
    await clickButton(page, "done");
  });

  test("a win-back opener is pasted into Infloww and leaves the queue", async () => {
    await seedDormantFan(token, creatorId, "fan_dana", "Dana", 12);
    await clickButton(page, "show advanced");
    await waitForText(page, "winback queue", { selector: "h2" });
    await clickButton(page, "scan now", { within: '[aria-label="winback queue"] .winback-status' });
    await waitForText(page, "Dana", { selector: ".drip-name" });
    assert.equal(await page.$eval(".drip-card .chip", (el) => el.textContent), "12d silent");

    const opener = await page.$eval(".drip-card .opener-button", (el) => el.textContent);
    await page.click(".drip-card .opener-button");
    await page.waitForFunction(() => !document.querySelector(".drip-card"), { timeout: 20_000 });
    await waitFor(async () => (await app.infloww.composer()) === opener, "the opener in the composer");

    await sleep(200);
    const { drips } = await service("GET", `/winback/${encodeURIComponent(creatorId)}`, token);
    assert.deepEqual(drips.filter((d) => d.fan_id === "fan_dana"), []);
  });
});

describe("the account key", { skip: serviceUrl === null && "the local drafting service is not built" }, () => {
  let app;
  let page;

  before(async () => {
    app = await startApp({ infloww: { frontmost: "Finder", chat: chat("hi"), accessibility: "granted" } });
    // The keyring outlives the apps of one run: clear what an earlier test stored, then start
    // the page again, so that it begins as a first run.
    for (const entry of ["apiKey", "previousApiKey"]) await app.call("settings", "credentials.delete", { entry });
    await (await app.page("settings")).reload();
    page = await app.page("settings");
  });
  after(() => app?.stop());

  test("an emptied key, saved, keeps the account; a new one is made only on consent", async () => {
    const keyField = 'input[placeholder="paste an existing api key to migrate"]';
    const credential = async (entry) => (await app.call("settings", "credentials.get", { entry })).value;
    const emptyKeyAndSave = async () => {
      await page.click(keyField, { clickCount: 3 });
      await page.keyboard.press("Backspace");
      assert.equal(await page.$eval(keyField, (el) => el.value), "");
      // The screen's own save row, not the voice editor's.
      await clickButton(page, "save", { within: ".adv-column > .save-row" });
      await waitForText(page, "Replace your account?", { selector: "h2" });
    };

    await waitFor(async () => (await stepTag(page, "Test reply")) === "ready", "the first run's account", 30_000);
    const token = await credential("apiKey");
    const { creatorId } = (await readSettingsFile(app.dir)).json.config;
    const accounts = await accountCount();
    await clickButton(page, "Skip setup");
    await clickButton(page, "show advanced");

    await emptyKeyAndSave();
    assert.equal(await credential("apiKey"), token);
    assert.equal(await accountCount(), accounts);
    await clickButton(page, "Keep my account");
    await page.waitForFunction((field) => document.querySelector(field)?.value !== "", {}, keyField);
    assert.equal(await page.$eval(keyField, (el) => el.value), token);
    await sleep(300);
    assert.equal(await credential("apiKey"), token);
    assert.equal(await accountCount(), accounts);

    await emptyKeyAndSave();
    await clickButton(page, "Create a new account");
    await waitFor(async () => (await credential("apiKey")) !== token, "the new account's key");
    assert.equal(await credential("previousApiKey"), token);
    assert.equal(await accountCount(), accounts + 1);
    // The old account is still whole, and reachable with the kept key.
    const creator = await service("GET", `/creators/${encodeURIComponent(creatorId)}`, await credential("previousApiKey"));
    assert.equal(creator.name, "Sweet girlfriend (GFE)");
  });
});
