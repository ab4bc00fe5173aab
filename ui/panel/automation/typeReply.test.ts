import { describe, expect, it } from "vitest";
import { installFake } from "../../native";
import { defaultConfig } from "../../store";
import { loadAutomationCounts } from "../../store/automationCounts";
import { countdownSecondsOf, typeReply } from "./typeReply";

const safe = { confidence: 0.85, confidenceLabel: "safe", ppvRecommended: false };
const plain = "hey love how was your day";

describe("typeReply", () => {
  it.each([
    { name: "auto-send off", record: { autoSend: false, automationLevel: 100 }, answer: null, outcome: "typed", args: { alsoSend: false } },
    { name: "held for review", record: { autoSend: true, automationLevel: 0 }, answer: null, outcome: "held", args: { alsoSend: false } },
    {
      name: "sent after the Esc window",
      record: { autoSend: true, automationLevel: 50, sendCountdownSeconds: 3 },
      answer: "sent" as const,
      outcome: "sent",
      args: { alsoSend: true, sendDelayMs: 3000 },
    },
    {
      name: "cancelled in the window",
      record: { autoSend: true, automationLevel: 100 },
      answer: "cancelled" as const,
      outcome: "cancelled",
      args: { alsoSend: true, sendDelayMs: 2000 },
    },
    {
      name: "no window: one paste-and-send",
      record: { autoSend: true, automationLevel: 100, sendCountdownSeconds: 0 },
      answer: null,
      outcome: "sent",
      args: { alsoSend: true },
    },
  ])("$name", async ({ record, answer, outcome, args }) => {
    const native = installFake();
    native.on("paste_text", () => answer);
    const config = { ...defaultConfig("http://127.0.0.1:8787"), creatorId: "c1", ...record };
    expect(await typeReply(config, { text: "hi you", facts: safe, fanLine: plain, targetApp: "Infloww" })).toBe(outcome);
    expect(native.callsOf("paste_text")).toEqual([{ text: "hi you", targetApp: "Infloww", ...args }]);
    const counts = await loadAutomationCounts("c1");
    const expected = { sent: 0, held: 0, cancelled: 0 };
    if (outcome !== "typed") expected[outcome as keyof typeof expected] = 1;
    expect(counts).toEqual(expected);
  });

  it("counts per creator, and two counts close together both land", async () => {
    installFake();
    const config = { ...defaultConfig("http://127.0.0.1:8787"), autoSend: true, automationLevel: 0 };
    await Promise.all([
      typeReply({ ...config, creatorId: "a" }, { text: "x", facts: safe, fanLine: plain }),
      typeReply({ ...config, creatorId: "a" }, { text: "y", facts: safe, fanLine: plain }),
      typeReply({ ...config, creatorId: "b" }, { text: "z", facts: safe, fanLine: plain }),
    ]);
    expect(await loadAutomationCounts("a")).toEqual({ sent: 0, held: 2, cancelled: 0 });
    expect(await loadAutomationCounts("b")).toEqual({ sent: 0, held: 1, cancelled: 0 });
  });

  it.each([
    [undefined, 2],
    [0, 0],
    [5, 5],
    [6, 2],
    [1.5, 2],
    ["3", 2],
  ])("countdown seconds %s -> %i", (stored, seconds) => {
    expect(countdownSecondsOf({ ...defaultConfig("http://127.0.0.1:8787"), sendCountdownSeconds: stored })).toBe(seconds);
  });
});
