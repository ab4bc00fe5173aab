import { invoke } from "../../native";
import type { Config } from "../../store";
import { countAutomation } from "../../store/automationCounts";
import { decideSend, type DraftFacts } from "./sendDecision";

export const DEFAULT_COUNTDOWN_SECONDS = 2;
export const MAX_COUNTDOWN_SECONDS = 5;

/** The Esc window before an automatic Return, from the record (whole seconds, 0 to 5). */
export function countdownSecondsOf(config: Config): number {
  const stored = config.sendCountdownSeconds;
  return typeof stored === "number" && Number.isInteger(stored) && stored >= 0 && stored <= MAX_COUNTDOWN_SECONDS
    ? stored
    : DEFAULT_COUNTDOWN_SECONDS;
}

export interface ReplyToType {
  text: string;
  facts: DraftFacts;
  fanLine: string;
  targetApp?: string;
  replaceExisting?: boolean;
}

/** "typed": auto-send is off; the others are what the automation did, and are counted. */
export type TypeOutcome = "typed" | "held" | "sent" | "cancelled";

/**
 * Types a reply into Infloww and, where the automation level lets it go on its own, sends it
 * after the Esc window. Rejects with the paste's error; a failed count is not an error.
 */
export async function typeReply(config: Config, reply: ReplyToType): Promise<TypeOutcome> {
  const autoSend = config.autoSend === true;
  const seconds = countdownSecondsOf(config);
  const decision = decideSend(config.automationLevel, reply.facts, { autoSend, fanLine: reply.fanLine, countdownSeconds: seconds });
  const answer = await invoke("paste_text", {
    text: reply.text,
    alsoSend: decision !== "type-only",
    ...(reply.targetApp !== undefined ? { targetApp: reply.targetApp } : {}),
    ...(reply.replaceExisting !== undefined ? { replaceExisting: reply.replaceExisting } : {}),
    ...(decision === "send-after-countdown" ? { sendDelayMs: seconds * 1000 } : {}),
  });
  if (!autoSend) return "typed";
  const outcome: TypeOutcome = decision === "type-only" ? "held" : answer === "cancelled" ? "cancelled" : "sent";
  if (config.creatorId !== "") await countAutomation(config.creatorId, outcome).catch(() => undefined);
  return outcome;
}
