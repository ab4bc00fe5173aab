// Sending by automation level, end to end: the real app, the local drafting service and the
// stand-in Infloww. Every reply here goes through a click on a panel draft with auto-send on.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { pressKeys, serviceUrl, waitFor } from "./lib/harness.mjs";
import { readChat, serviceAccount, startPanelApp, storeFields, waitForPanel, writeComposer } from "./panel_fixture.mjs";

const skip = serviceUrl ? false : "the local drafting service is not built";

describe("automatic sending in the running app", { skip }, () => {
  let app;
  let page;
  before(async () => {
    const account = await serviceAccount();
    ({ app, page } = await startPanelApp({ config: { ...account, autoSend: true }, infloww: { frontmost: "Infloww", chat: "Mia\n" } }));
  });
  after(() => app?.stop());

  const keysSince = async (count) => (await app.infloww.keys()).slice(count);

  // Opens the panel on a fan line and waits for its drafts: their texts.
  async function draftsFor(fanLine) {
    await app.call("settings", "trigger_panel", { selection: fanLine });
    return waitFor(async () => {
      const field = await page.$eval(".panel-field", (f) => f.value);
      const texts = await page.$$eval(".panel-draft-text", (cards) => cards.map((card) => card.textContent));
      const busy = await page.$(".panel-draft[aria-busy='true']");
      return field === fanLine && texts.length === 3 && !busy ? texts : null;
    }, `drafts for "${fanLine}"`);
  }

  const clickFirstDraft = () => page.click(".panel-draft:nth-of-type(1)");
  // Only after the paste has shown an effect: by then the clicked draft is marked busy, and
  // the mark goes once the paste command has answered, every key of it pressed.
  const pasteAnswered = () =>
    waitForPanel(page, async () => (await page.$(".panel-draft[aria-busy='true']")) === null, "the paste to answer");

  test("at 50 % a plain line is sent after the Esc window; a PPV ask is typed and left for review", async () => {
    await storeFields(app, { automationLevel: 50, sendCountdownSeconds: 1 });
    await writeComposer(app, "");
    const plain = await draftsFor("hey love how was your day");
    let before = (await app.infloww.keys()).length;
    await clickFirstDraft();
    await waitForPanel(page, async () => (await readChat(app)).endsWith(`${plain[0]}\n`), "the plain reply sent");
    assert.deepEqual(await keysSince(before), ["cmd+v", "return"]);

    const ppv = await draftsFor("send me a custom video");
    before = (await app.infloww.keys()).length;
    await clickFirstDraft();
    await waitForPanel(page, async () => (await app.infloww.composer()) === ppv[0], "the PPV reply typed");
    await pasteAnswered();
    assert.deepEqual(await keysSince(before), ["cmd+v"]);
    assert.ok(!(await readChat(app)).includes(ppv[0]), "the PPV reply was not sent");
    await writeComposer(app, "");
  });

  test("at 100 % Esc in the window leaves the reply typed; without it the Return comes", async () => {
    await storeFields(app, { automationLevel: 100, sendCountdownSeconds: 2 });
    const drafts = await draftsFor("i miss talking to you");
    let before = (await app.infloww.keys()).length;
    await clickFirstDraft();
    await waitForPanel(
      page,
      async () => (await page.$eval(".send-countdown-text", (t) => t.textContent).catch(() => "")).startsWith("sending in"),
      "the countdown on show",
    );
    // Esc is grabbed for the whole desktop: it cancels whatever window has the focus.
    await pressKeys("Escape");
    await waitFor(async () => (await page.$(".send-countdown")) === null, "the countdown gone");
    await pasteAnswered();
    assert.equal(await app.infloww.composer(), drafts[0]);
    assert.deepEqual(await keysSince(before), ["cmd+v"]);

    await writeComposer(app, "");
    before = (await app.infloww.keys()).length;
    await clickFirstDraft();
    await waitForPanel(page, async () => (await readChat(app)).endsWith(`${drafts[0]}\n`), "the reply sent after the window");
    assert.deepEqual(await keysSince(before), ["cmd+v", "return"]);
  });
});
