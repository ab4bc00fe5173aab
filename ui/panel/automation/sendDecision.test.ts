import { describe, expect, it } from "vitest";
import { sensitiveTopic } from "./sensitiveContent";
import { decideSend, draftFactsOf, type DraftFacts } from "./sendDecision";

const plain = "hey love how was your day";
const facts = (label: string | null, confidence: number | null = 0.85, ppvRecommended = false): DraftFacts => ({
  confidence,
  confidenceLabel: label,
  ppvRecommended,
});

describe("decideSend", () => {
  // What each band sends, for every label; a high "safe" (0.95) separates the lowest band.
  const bands: Array<[number, Record<string, boolean>]> = [
    [0, { "safe 0.95": false, safe: false, moderate: false, risky: false, critical: false, none: false }],
    [5, { "safe 0.95": true, safe: false, moderate: false, risky: false, critical: false, none: false }],
    [20, { "safe 0.95": true, safe: false, moderate: false, risky: false, critical: false, none: false }],
    [25, { "safe 0.95": true, safe: true, moderate: false, risky: false, critical: false, none: false }],
    [45, { "safe 0.95": true, safe: true, moderate: false, risky: false, critical: false, none: false }],
    [50, { "safe 0.95": true, safe: true, moderate: true, risky: false, critical: false, none: false }],
    [70, { "safe 0.95": true, safe: true, moderate: true, risky: false, critical: false, none: false }],
    [75, { "safe 0.95": true, safe: true, moderate: true, risky: true, critical: false, none: true }],
    [95, { "safe 0.95": true, safe: true, moderate: true, risky: true, critical: false, none: true }],
    [100, { "safe 0.95": true, safe: true, moderate: true, risky: true, critical: true, none: true }],
  ];
  const drafts: Record<string, DraftFacts> = {
    "safe 0.95": facts("safe", 0.95),
    safe: facts("safe", 0.85),
    moderate: facts("moderate", 0.65),
    risky: facts("risky", 0.45),
    critical: facts("critical", 0.2),
    none: facts(null, null), // no confidence: risky
  };
  const cases = bands.flatMap(([level, sends]) =>
    Object.entries(sends).flatMap(([label, sent]) =>
      [false, true].flatMap((ppv) =>
        [plain, "what's your phone number?"].flatMap((fanLine) =>
          [false, true].map((autoSend) => {
            const held = level < 100 && (ppv || fanLine !== plain);
            const expected = autoSend && sent && !held ? "send-after-countdown" : "type-only";
            return { level, label, ppv, fanLine, autoSend, expected };
          }),
        ),
      ),
    ),
  );

  it.each(cases)("level $level, $label, ppv $ppv, \"$fanLine\", autoSend $autoSend -> $expected", (c) => {
    const draft: DraftFacts = { ...(drafts[c.label] as DraftFacts), ppvRecommended: c.ppv };
    expect(decideSend(c.level, draft, { autoSend: c.autoSend, fanLine: c.fanLine, countdownSeconds: 2 })).toBe(c.expected);
  });

  it("sends at once with no Esc window, and treats an unknown label as risky", () => {
    expect(decideSend(100, facts("safe"), { autoSend: true, fanLine: plain, countdownSeconds: 0 })).toBe("send");
    expect(decideSend(50, facts("great", 0.99), { autoSend: true, fanLine: plain, countdownSeconds: 2 })).toBe("type-only");
  });

  it("reads the service's answer", () => {
    expect(draftFactsOf({ raw: { confidence: 0.82, confidence_label: "safe" }, ppv: { recommended: true } })).toEqual(
      facts("safe", 0.82, true),
    );
    expect(draftFactsOf({ raw: { confidence: "high" } })).toEqual(facts(null, null));
  });
});

describe("sensitiveTopic", () => {
  it.each([
    ["can you send me $50", "money"],
    ["i need money for rent", "money"],
    ["hey babe are you free tonight?", "meeting in person"],
    ["let's meet up", "meeting in person"],
    ["how old are you", "age"],
    ["i'm 16 lol", "age"],
    ["i want to kill myself", "self-harm"],
    ["thinking about suicide", "self-harm"],
    ["what's your address", "personal details"],
    ["text me at 555-123-4567", "personal details"],
    ["i live at 12 Baker Street", "personal details"],
    ["add my snapchat", "personal details"],
    [plain, null],
    ["you looked so good in that last pic", null],
    ["i miss talking to you", null],
  ])("%s -> %s", (line, topic) => {
    expect(sensitiveTopic(line)).toBe(topic);
  });
});
