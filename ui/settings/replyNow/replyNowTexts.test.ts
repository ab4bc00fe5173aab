import { describe, expect, it } from "vitest";
import { replyNowError } from "./replyNowTexts";

describe("replyNowError", () => {
  it.each([
    ["accessibility_denied", "parleybird needs Accessibility permission to read Infloww.", "open accessibility settings"],
    ["infloww_not_frontmost", "open Infloww first, then click Reply now.", "focus infloww"],
    ["infloww_empty_snapshot", "Infloww is open but no readable text — open a conversation and try again.", undefined],
    ["infloww_no_fan_line", "no fan message detected. paste it manually below, then click Use it.", "type manually"],
    ["no_variants", "The server returned no drafts for this message.", undefined],
    ["osascript_error:boom", "osascript_error:boom", undefined],
    ["no creator selected — open settings to pick one", "no creator selected — open settings to pick one", undefined],
  ])("%s", (code, message, action) => {
    const view = replyNowError(code);
    expect(view.message).toBe(message);
    expect(view.action?.label).toBe(action);
  });
});
