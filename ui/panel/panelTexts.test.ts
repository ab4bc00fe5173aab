import { describe, expect, it } from "vitest";
import { creatorLabel } from "./panelTexts";

describe("creatorLabel", () => {
  const creators = [
    { id: 7, display_name: "Mia Rose", name: "mia" },
    { id: "zoe", name: "Zoe" },
    { id: "bare" },
  ];
  it.each([
    { creatorId: "7", label: "Mia Rose" },
    { creatorId: "zoe", label: "Zoe" },
    { creatorId: "bare", label: "bare" },
    { creatorId: "gone", label: "gone" },
    { creatorId: "", label: "no creator" },
  ])("$creatorId -> $label", ({ creatorId, label }) => {
    expect(creatorLabel(creators, creatorId)).toBe(label);
  });
});
