import { describe, expect, it } from "vitest";
import { statsTiles } from "./statsTiles";

const base = { today: 3, last_7_days: 20, total: 140, fan_count: 12 };

describe("statsTiles", () => {
  it("shows the six tiles in order with their notes", () => {
    expect(statsTiles({ ...base, approve_rate: 0.5, usable_rate: 0.6 }).map((x) => [x.label, x.value, x.note])).toEqual([
      ["today", "3", "approved+edited"],
      ["last 7d", "20", "approved+edited"],
      ["lifetime", "140", "all suggestions"],
      ["fans", "12", "distinct"],
      ["approve rate", "50%", "first try"],
      ["usable rate", "60%", "good"],
    ]);
  });

  it.each([
    [0.395, "40%", "good", true],
    [0.394, "39%", "training", false],
    [0.285, "29%", "training", false],
    [0, "0%", "training", false],
    [undefined, "0%", "training", false],
    [1, "100%", "good", true],
  ])("usable rate %s shows %s (%s)", (rate, value, note, accent) => {
    const tile = statsTiles({ ...base, usable_rate: rate }).at(-1);
    expect(tile).toEqual({ label: "usable rate", value, note, accent });
  });

  it("shows an absent approve rate as 0% and a missing count as a dash", () => {
    const tiles = statsTiles({ today: 1 });
    expect(tiles.find((x) => x.label === "approve rate")?.value).toBe("0%");
    expect(tiles.find((x) => x.label === "fans")?.value).toBe("–");
  });
});
