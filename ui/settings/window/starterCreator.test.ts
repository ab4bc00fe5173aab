import { describe, expect, it } from "vitest";
import { chooseStarterTemplate, creatorIdFor, profileFromTemplate } from "./starterCreator";

const t = (id: string, label = id) => ({ id, label, niche: "n", voice_traits: "v", banned_words: "b", notes: "x" });

describe("chooseStarterTemplate", () => {
  it.each([
    ["an id containing gfe in any case", [t("a"), t("vip_GFE"), t("x")], "vip_GFE"],
    ["a label containing girlfriend", [t("a", "Flirty"), t("b", "My Girlfriend")], "b"],
    ["the first of several matches", [t("a"), t("gfe_1"), t("gfe_2")], "gfe_1"],
    ["the first when none matches", [t("a"), t("b")], "a"],
  ])("picks %s", (_name, list, id) => {
    expect(chooseStarterTemplate(list)?.id).toBe(id);
  });

  it("gives nothing for an empty list", () => {
    expect(chooseStarterTemplate([])).toBeUndefined();
  });
});

describe("creatorIdFor", () => {
  it.each([
    [Date.UTC(2025, 0, 1), "gfe_m5d4ruo0"],
    [0, "gfe_0"],
    [35, "gfe_z"],
  ])("at %d ms gives %s", (ms, id) => {
    expect(creatorIdFor("gfe", ms)).toBe(id);
  });

  it("builds the profile from the template's fields", () => {
    expect(profileFromTemplate(t("gfe", "Girlfriend"), Date.UTC(2025, 0, 1))).toEqual({
      id: "gfe_m5d4ruo0",
      name: "Girlfriend",
      niche: "n",
      voice_traits: "v",
      banned_words: "b",
      notes: "x",
    });
  });
});
