import { describe, expect, it } from "vitest";
import { calibrationLine, editsFromProfile, voiceSaveBody } from "./voiceProfile";

const profile = { id: "gfe_1", name: "Mia", display_name: "Mia R", niche: "GFE", voice_traits: "warm", banned_words: "", notes: "n" };

describe("voiceSaveBody", () => {
  it("keeps the field order and leaves empty fields out entirely", () => {
    const body = voiceSaveBody(profile, { ...editsFromProfile(profile), niche: "" });
    expect(JSON.stringify(body)).toBe('{"id":"gfe_1","name":"Mia","voice_traits":"warm","notes":"n","auto_seed":false}');
  });

  it.each([
    ["the display name", profile, "Mia R"],
    ["the id", { id: 42 }, "42"],
  ])("falls back to %s for an empty name", (_n, p, name) => {
    expect(voiceSaveBody(p, { ...editsFromProfile(p), name: "" }).name).toBe(name);
  });
});

describe("calibrationLine", () => {
  it.each([
    [1.234, "calibration multiplier: 1.23x (high approve rate, model auto-sends more)"],
    [1, "calibration multiplier: 1.00x (baseline)"],
    [0.8, "calibration multiplier: 0.80x (low approve rate, model holds back)"],
    [undefined, null],
    ["1.2", null],
  ])("%s gives %s", (m, line) => {
    expect(calibrationLine(m)).toBe(line);
  });
});
