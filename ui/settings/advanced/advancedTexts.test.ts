import { describe, expect, it } from "vitest";
import { creatorOptions, healthText, hotkeyLabel, probeEmptyText, probeText, tokenPreview } from "./advancedTexts";

describe("advanced screen texts", () => {
  it.each([
    ["pb_0123456789abcdef", "pb_01234…cdef"],
    ["abcde", "abcde…bcde"],
    ["abcdefghijkl", "abcdefgh…ijkl"],
  ])("token %s shows as %s", (token, shown) => {
    expect(tokenPreview(token)).toBe(shown);
  });

  it.each([
    ["MacIntel", "⌘+⇧+Space"],
    ["Linux x86_64", "Ctrl+Shift+Space"],
    ["Win32", "Ctrl+Shift+Space"],
  ])("hotkey on %s reads %s", (platform, label) => {
    expect(hotkeyLabel(platform)).toBe(label);
  });

  it.each([
    [{ kind: "unchecked" } as const, "unchecked"],
    [{ kind: "checking" } as const, "pinging..."],
    [{ kind: "ok", auth: true } as const, "ok — auth on"],
    [{ kind: "ok", auth: false } as const, "ok — auth off"],
    [{ kind: "error", message: "url not allowed: http://x" } as const, "down — url not allowed: http://x"],
  ])("health %j reads %s", (h, text) => {
    expect(healthText(h)).toBe(text);
  });

  it.each([
    ["", probeEmptyText],
    [null, probeEmptyText],
    ["chat", "chat"],
    ["x".repeat(4500), "x".repeat(4000)],
    ["😀".repeat(4001), "😀".repeat(4000)],
  ])("probe result %#", (result, shown) => {
    expect(probeText(result)).toBe(shown);
  });
});

describe("creatorOptions", () => {
  const fetched = [{ id: 7, display_name: "Mia" }, { id: "b", name: "Bea" }, { id: "c" }];
  it("offers a blank first option only while no creator is chosen", () => {
    expect(creatorOptions(fetched, "")).toEqual([
      { value: "", text: "— select —" },
      { value: "7", text: "Mia" },
      { value: "b", text: "Bea" },
      { value: "c", text: "c" },
    ]);
    expect(creatorOptions(fetched, "7").map((o) => o.value)).toEqual(["7", "b", "c"]);
  });

  it("keeps a stored id the service no longer lists", () => {
    expect(creatorOptions(fetched, "gone_1").at(-1)).toEqual({ value: "gone_1", text: "gone_1" });
    expect(creatorOptions([], "gone_1")).toEqual([{ value: "gone_1", text: "gone_1" }]);
  });
});
