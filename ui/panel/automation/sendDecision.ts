import { sensitiveTopic } from "./sensitiveContent";

/** What to do with a reply once it is typed into Infloww. */
export type SendDecision = "type-only" | "send" | "send-after-countdown";

/** The service's own words for how sure it is of a draft (its confidence, banded). */
export type ConfidenceLabel = "safe" | "moderate" | "risky" | "critical";

export interface DraftFacts {
  /** 0 to 1 as the service returns it; null when it gave none. */
  confidence: number | null;
  confidenceLabel: string | null;
  /** The service recommends a PPV pitch for this fan line. */
  ppvRecommended: boolean;
}

export interface SendContext {
  autoSend: boolean;
  fanLine: string;
  /** The Esc window before the Return, 0 to 5 seconds. */
  countdownSeconds: number;
}

// The automation level's bands and what each lets go without review. They follow the
// slider's own descriptions: "only the safest, highest-confidence replies" below 25 (the
// service labels 0.8 and up "safe"; 0.9 keeps the top of that band), "some" below 50 (every
// safe one), "most" below 75 (safe and moderate, 0.6 and up), "almost everything" below 100
// (all but critical, under 0.4), and everything at 100.
const BANDS: ReadonlyArray<{ below: number; sends: (label: ConfidenceLabel, confidence: number) => boolean }> = [
  { below: 25, sends: (label, confidence) => label === "safe" && confidence >= 0.9 },
  { below: 50, sends: (label) => label === "safe" },
  { below: 75, sends: (label) => label === "safe" || label === "moderate" },
  { below: 100, sends: (label) => label !== "critical" },
];

const LABELS: readonly string[] = ["safe", "moderate", "risky", "critical"];

// A draft the service did not score, or scored in words we do not know, counts as risky.
function labelOf(draft: DraftFacts): ConfidenceLabel {
  if (draft.confidence === null || !LABELS.includes(draft.confidenceLabel ?? "")) return "risky";
  return draft.confidenceLabel as ConfidenceLabel;
}

/** Whether a reply goes out on its own: `autoSend` allows it, the level decides it. */
export function decideSend(level: number, draft: DraftFacts, context: SendContext): SendDecision {
  if (!context.autoSend || level <= 0) return "type-only";
  if (level < 100) {
    // PPV pitches and sensitive asks wait for the chatter below full autopilot.
    if (draft.ppvRecommended || sensitiveTopic(context.fanLine) !== null) return "type-only";
    const band = BANDS.find((b) => level < b.below);
    if (band && !band.sends(labelOf(draft), draft.confidence ?? 0)) return "type-only";
  }
  return context.countdownSeconds > 0 ? "send-after-countdown" : "send";
}

/** The facts of a service answer that the decision reads. */
export function draftFactsOf(answer: { raw: unknown; ppv?: { recommended?: boolean } }): DraftFacts {
  const raw = typeof answer.raw === "object" && answer.raw !== null ? (answer.raw as Record<string, unknown>) : {};
  const confidence = typeof raw.confidence === "number" && Number.isFinite(raw.confidence) ? raw.confidence : null;
  const label = typeof raw.confidence_label === "string" ? raw.confidence_label : null;
  return { confidence, confidenceLabel: label, ppvRecommended: answer.ppv?.recommended === true };
}

/** What the chatter wrote themselves: no score, so it counts as risky. */
export const UNSCORED: DraftFacts = { confidence: null, confidenceLabel: null, ppvRecommended: false };
