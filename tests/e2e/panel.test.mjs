// The panel end to end: the real app, the local drafting service and the stand-in Infloww.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { pressHotkey, readClipboard, serviceUrl, setClipboard, sleep, waitFor } from "./lib/harness.mjs";
import {
  draftTexts,
  readChat,
  serviceAccount,
  startPanelApp,
  storeFields,
  waitForDrafts,
  waitForPanel,
  writeComposer,
} from "./panel_fixture.mjs";

const chat = ["Mia", "hey love", "did you see my message from earlier?"].join("\n");
const skip = serviceUrl ? false : "the local drafting service is not built";
// Auto-send with every reply let go and no Esc window: each send is one paste-and-Return run.
// (What the level and the window do is tests/e2e/automation.test.mjs.)
const SEND_AT_ONCE = { automationLevel: 100, sendCountdownSeconds: 0 };

const lastKeys = async (app, since) => (await app.infloww.keys()).slice(since);

describe("the panel in the running app", { skip }, () => {
  let app;
  let page;
  before(async () => {
    const account = await serviceAccount();
    ({ app, page } = await startPanelApp({ config: account, infloww: { frontmost: "Infloww", chat } }));
  });
  after(() => app?.stop());

  test("hotkey on a selection drafts; a click pastes into Infloww, sends only with auto-send, restores the clipboard", async () => {
    await app.infloww.setSelection("are you free tonight?");
    await pressHotkey();
    const drafts = await waitForDrafts(page);
    assert.equal(await page.$eval(".panel-field", (field) => field.value), "are you free tonight?");
    assert.equal(await page.$eval(".panel-source", (tag) => tag.textContent), "· hotkey");
    assert.deepEqual(await page.$$eval(".panel-draft-number", (numbers) => numbers.map((n) => n.textContent)), ["01", "02", "03"]);
    await app.infloww.setSelection(null);

    await setClipboard("my own notes");
    let keysBefore = (await app.infloww.keys()).length;
    const cards = await page.$$(".panel-draft");
    await cards[1].click();
    await waitForPanel(page, async () => (await app.infloww.composer()) === drafts[1], "the reply in the composer");
    assert.deepEqual(await lastKeys(app, keysBefore), ["cmd+v"]);
    assert.equal(await page.$eval(".panel-draft:nth-of-type(2) .panel-draft-pasted", (mark) => mark.textContent), "pasted into Infloww ✓");
    await waitFor(async () => (await readClipboard()) === "my own notes", "the earlier clipboard text back");

    await writeComposer(app, "");
    await storeFields(app, { autoSend: true, ...SEND_AT_ONCE });
    keysBefore = (await app.infloww.keys()).length;
    await cards[0].click();
    await waitForPanel(page, async () => (await readChat(app)).endsWith(`${drafts[0]}\n`), "the reply sent into the chat");
    assert.deepEqual(await lastKeys(app, keysBefore), ["cmd+v", "return"]);
    assert.equal(await app.infloww.composer(), "");
    await waitFor(async () => (await readClipboard()) === "my own notes", "the earlier clipboard text back after a send");
    await storeFields(app, { autoSend: false });
  });

  test("a double click on a draft with auto-send on sends one reply with one Return", async () => {
    await app.infloww.setSelection("are you still up?");
    await pressHotkey();
    const drafts = await waitFor(async () => {
      const field = await page.$eval(".panel-field", (f) => f.value);
      const texts = await draftTexts(page);
      return field === "are you still up?" && texts.length === 3 ? texts : null;
    }, "drafts for the selection");
    await app.infloww.setSelection(null);
    await writeComposer(app, "");
    await storeFields(app, { autoSend: true, ...SEND_AT_ONCE });
    const keysBefore = (await app.infloww.keys()).length;
    const chatBefore = await readChat(app);

    await page.click(".panel-draft:nth-of-type(2)", { count: 2 });
    await waitForPanel(page, async () => (await readChat(app)).endsWith(`${drafts[1]}\n`), "the reply sent into the chat");
    // Commands that touch Infloww run one at a time in arrival order: once this one has
    // answered, a second paste from the double click would already have run.
    assert.equal((await app.call("panel", "probe_infloww")).ok, true);
    assert.deepEqual(await lastKeys(app, keysBefore), ["cmd+v", "return"]);
    assert.equal(await readChat(app), `${chatBefore}${drafts[1]}\n`);
    await storeFields(app, { autoSend: false });
  });

  test("live mode drafts a copied fan message; a click replaces the composer's text in Infloww", async () => {
    await app.call("panel", "hide_panel");
    await writeComposer(app, "half-typed draft");
    const since = Date.now();
    await setClipboard("what are you up to this weekend?");
    assert.deepEqual(await app.call("settings", "set_live_mode", { enabled: true }), { ok: true, value: null });
    const event = await app.waitForEvent("panel", "live://fan-message", { since, timeout: 20_000 });
    assert.deepEqual(event.payload, { text: "what are you up to this weekend?" });
    await app.call("settings", "set_live_mode", { enabled: false });

    const drafts = await waitFor(async () => {
      const texts = await draftTexts(page);
      const field = await page.$eval(".panel-field", (f) => f.value);
      return field === "what are you up to this weekend?" && texts.length === 3 ? texts : null;
    }, "drafts for the copied message");
    assert.equal(await page.$eval(".panel-source", (tag) => tag.textContent), "· live");
    assert.deepEqual(await app.call("settings", "window.isVisible", { label: "panel" }), { ok: true, value: false });

    const keysBefore = (await app.infloww.keys()).length;
    await page.$$eval(".panel-draft", (cards) => cards[2].click());
    await waitForPanel(page, async () => (await app.infloww.composer()) === drafts[2], "the composer replaced by the reply");
    assert.deepEqual(await lastKeys(app, keysBefore), ["activate Infloww", "cmd+a", "delete", "cmd+v"]);
    await writeComposer(app, "");
  });

  test("auto-reply answers a new fan line once and never its own reply", async () => {
    await storeFields(app, { autoSend: true, ...SEND_AT_ONCE });
    const shown = () => page.$eval(".panel-card", (card) => card.textContent);
    const shownBefore = await shown();
    const chatLines = async () => (await readChat(app)).trimEnd().split("\n");
    const pastes = async () => (await app.infloww.keys()).filter((key) => key === "cmd+v").length;
    const linesBefore = (await chatLines()).length;
    const pastesBefore = await pastes();
    // With auto-send on, every reply ends up as one more line of the chat.
    const replied = (count) => async () => (await chatLines()).length === linesBefore + count && (await pastes()) === pastesBefore + count;

    const since = Date.now();
    assert.deepEqual(await app.call("settings", "set_infloww_mode", { enabled: true }), { ok: true, value: null });
    // The first read makes the window's last line the first detection.
    await app.waitForEvent("panel", "infloww://fan-message", { since, timeout: 20_000 });
    await waitFor(replied(1), "the first auto-reply sent into the chat");

    const newLine = "why are you ignoring me";
    const sinceNewLine = Date.now();
    await app.infloww.setChat(`${(await chatLines()).join("\n")}\n${newLine}\n`);
    const event = await app.waitForEvent("panel", "infloww://fan-message", { since: sinceNewLine, timeout: 20_000 });
    assert.deepEqual(event.payload, { text: newLine });
    await waitFor(async () => (await chatLines()).length === linesBefore + 3, "the auto-reply to the new line sent");
    const lines = await chatLines();
    assert.equal(lines.at(-2), newLine);
    assert.notEqual(lines.at(-1), newLine);
    assert.equal(await pastes(), pastesBefore + 2);

    // Our own reply is now the chat's last line: it must not come back as a fan message.
    const quietSince = Date.now();
    await sleep(12_000);
    const later = (await app.events("panel")).filter((e) => e.name === "infloww://fan-message" && e.at >= quietSince);
    assert.deepEqual(later, []);
    assert.equal(await pastes(), pastesBefore + 2);
    assert.equal(await shown(), shownBefore, "the panel shows what it showed before");
    await app.call("settings", "set_infloww_mode", { enabled: false });
    await storeFields(app, { autoSend: false });
  });
});
