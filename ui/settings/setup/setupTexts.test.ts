import { describe, expect, it } from "vitest";
import { accessTag, setupErrorText, testStepTag } from "./setupTexts";

describe("setupErrorText", () => {
  it.each([
    ["accessibility_denied", "Accessibility is still missing. Grant access, then return here."],
    ["infloww_not_frontmost", "Infloww is not frontmost. Open a conversation in Infloww, then test again."],
    ["infloww_empty_snapshot", "Infloww is open, but no readable chat text was found."],
    ["infloww_no_fan_line", "No fan message was detected. Open a real conversation with a visible fan DM."],
    ["account_not_ready", "The private account is still being created. Wait a few seconds, then test again."],
    ["no_variants", "The server returned no drafts for this message."],
    ["osascript_error:execution error (-1728)", "osascript_error:execution error (-1728)"],
    ["toString", "toString"],
  ])("%s", (code, text) => {
    expect(setupErrorText(code)).toBe(text);
  });
});

describe("testStepTag takes the first fact that applies", () => {
  const none = { done: false, bootstrapRunning: false, accountReady: false, setupStatus: null };
  it.each([
    [{ ...none, done: true, bootstrapRunning: true, accountReady: true }, "pasted"],
    [{ ...none, bootstrapRunning: true, accountReady: true, setupStatus: "ready" }, "setting up account"],
    [{ ...none, accountReady: true, setupStatus: "auto-setup failed — x" }, "ready"],
    [{ ...none, setupStatus: "auto-setup failed — 500 Internal Server Error" }, "auto-setup failed — 500 Internal Server Error"],
    [none, "creating account"],
  ])("%j gives %s", (facts, tag) => {
    expect(testStepTag(facts)).toBe(tag);
  });

  it.each([
    ["unknown", "checking"],
    ["granted", "granted"],
    ["denied", "needs grant"],
  ] as const)("access %s tags step 1 %s", (access, tag) => {
    expect(accessTag(access)).toBe(tag);
  });
});
