import { invoke } from "../native";
import { draftFactsOf } from "./automation/sendDecision";
import { typeReply } from "./automation/typeReply";
import { sendFeedback, suggestReplies, type SuggestionResult } from "../service";
import { loadConfig, type Config } from "../store";

const ignore = () => undefined;

/**
 * "infloww://fan-message": answers a new fan line in Infloww without touching the panel. Every
 * failure ends it silently; the reply is noted as our own before it is pasted, so the watcher
 * does not take it for the fan's once it shows up in the chat.
 */
export async function autoReply(fanLine: string): Promise<void> {
  const fanMessage = fanLine.trim();
  if (fanMessage === "") return;
  let config: Config;
  let result: SuggestionResult;
  try {
    config = await loadConfig();
    result = await suggestReplies(config, fanMessage);
  } catch {
    return;
  }
  const reply = (result.variants[0]?.text ?? "").trim();
  if (reply === "") return;
  await invoke("note_self_reply", { text: reply }).catch(ignore);
  try {
    await typeReply(config, { text: reply, facts: draftFactsOf(result), fanLine: fanMessage, targetApp: "Infloww" });
  } catch {
    // Nothing reached the chat, so there is nothing to approve.
    return;
  }
  if (result.suggestion_id !== "") {
    sendFeedback(config, result.suggestion_id, "approve", { variantIdx: 0, chosenText: reply }).catch(ignore);
  }
}
