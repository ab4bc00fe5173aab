// Renders the settings window's setup, home and advanced screens and the panel with drafts
// in the real app under Xvfb, to PNG files in screenshots/ at the top of the repository, so
// the look can be checked by eye. Run it through the e2e runner:
//   bash tests/e2e/run.sh screenshots.mjs        (PB_BUILD_DIR names the build to use)
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { serviceUrl, sleep, startApp, waitFor } from "./lib/harness.mjs";
import { clickButton, seedDormantFan, stepTag, waitForText } from "./settings_pages.mjs";

if (serviceUrl === null) throw new Error("screenshots need the local drafting service: build parleybird-service first");

const outDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../screenshots");
await mkdir(outDir, { recursive: true });
const chat = ["Inbox", "Dana", "hey love", "did you miss me?", "Send"].join("\n");

async function shoot(page, name) {
  await sleep(400);  // lets fonts and transitions settle
  const file = path.join(outDir, `${name}.png`);
  await page.screenshot({ path: file });
  console.log(`wrote ${file}`);
}

const app = await startApp({ infloww: { frontmost: "Infloww", chat, accessibility: "granted" } });
try {
  const settings = await app.page("settings");
  await waitFor(async () => (await stepTag(settings, "Test reply")) === "ready", "the account bootstrap", 30_000);
  await shoot(settings, "setup");

  await clickButton(settings, "test reply");
  await waitForText(settings, "draft pasted", { selector: ".setup-pasted-head" });
  await shoot(settings, "setup-tested");

  await clickButton(settings, "Start using parleybird");
  await waitForText(settings, "Reply now");
  await shoot(settings, "home");

  await clickButton(settings, "Reply now");
  await waitForText(settings, "pasted in Infloww · press enter", { selector: ".pasted-line" });
  await shoot(settings, "home-reply-now");

  const token = (await app.call("settings", "credentials.get", { entry: "apiKey" })).value;
  await clickButton(settings, "show advanced");
  await waitForText(settings, "winback queue", { selector: "h2" });
  const selected = await settings.$eval('[aria-label="creator"] select', (el) => el.value);
  await seedDormantFan(token, selected, "fan_dana", "Dana", 12);
  await clickButton(settings, "scan now", { within: '[aria-label="winback queue"] .winback-status' });
  await waitForText(settings, "Dana", { selector: ".drip-name" });
  await waitForText(settings, "lifetime", { selector: ".tile-label" });

  const { scrollHeight, clientHeight } = await settings.$eval(".advanced-screen", (el) => ({
    scrollHeight: el.scrollHeight,
    clientHeight: el.clientHeight,
  }));
  for (let top = 0, part = 1; top < scrollHeight; top += clientHeight, part += 1) {
    await settings.$eval(".advanced-screen", (el, top) => el.scrollTo(0, top), top);
    await shoot(settings, `advanced-${part}`);
  }

  const panel = await app.page("panel");
  await app.call("panel", "trigger_panel", { selection: "are you free tonight? 😘" });
  await panel.waitForFunction(() => document.querySelectorAll(".panel-draft").length > 0, { timeout: 30_000 });
  await shoot(panel, "panel-drafts");
} finally {
  await app.stop();
}
