// @vitest-environment node
import { describe, expect, it } from "vitest";
import { confidencePillClass, softShadow } from "./tokens";

describe("theme helpers", () => {
  it.each([
    ["safe", "pill-glass pill-glass-safe"],
    ["moderate", "pill-glass pill-glass-moderate"],
    ["risky", "pill-glass pill-glass-risky"],
    ["critical", "pill-glass pill-glass-critical"],
    ["", "pill-glass pill-glass-mute"],
    [undefined, "pill-glass pill-glass-mute"],
    ["ember", "pill-glass pill-glass-mute"],
  ])("confidence label %j takes the class %j", (label, className) => {
    expect(confidencePillClass(label)).toBe(className);
  });

  it.each([
    [0.05, "0.15"],
    [0.3, "0.3"],
    [0.9, "0.4"],
  ])("shadow alpha %j is kept within the theme's range as %s", (alpha, shown) => {
    expect(softShadow(alpha)).toBe(`0 8px 24px rgba(70, 60, 160, ${shown})`);
  });
});
