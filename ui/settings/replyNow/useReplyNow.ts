import { useCallback, useEffect, useRef, useState } from "react";
import { useBusyGuard } from "../../app/busyGuard";
import { errorText, invoke } from "../../native";
import { sendFeedback, suggestReplies, type Variant } from "../../service";
import { draftFactsOf, UNSCORED } from "../../panel/automation/sendDecision";
import { typeReply, type ReplyToType } from "../../panel/automation/typeReply";
import { loadConfig, type Config } from "../../store";

export type ReplyNowState =
  | { kind: "idle" }
  | { kind: "reading" }
  | { kind: "suggesting"; fanLine: string }
  | { kind: "editing"; draft: string }
  | { kind: "error"; code: string }
  | { kind: "ready"; fanLine: string; variants: Variant[]; pastedText: string; suggestionId: string }
  | {
      kind: "writingOwn";
      fanLine: string;
      variants: Variant[];
      suggestionId: string;
      draft: string;
      pastedText: string;
    };

type Ready = Extract<ReplyNowState, { kind: "ready" }>;
type WritingOwn = Extract<ReplyNowState, { kind: "writingOwn" }>;

// The card pastes with the stored record, read afresh for each paste: its autoSend and
// automation level decide whether the reply goes on its own. The text is reported as our
// own before the paste, so no watcher can take it for a fan's line meanwhile.
async function pasteIntoInfloww(record: Config, reply: Omit<ReplyToType, "targetApp">): Promise<void> {
  await invoke("note_self_reply", { text: reply.text }).catch(() => undefined);
  await typeReply(record, { ...reply, targetApp: "Infloww" });
}

/** The one-press card: read the fan's line, draft, paste the first draft, then correct it. */
export function useReplyNow() {
  const [state, setStateRaw] = useState<ReplyNowState>({ kind: "idle" });
  // Every action of the card ends in a paste: one runs at a time, so a double click pastes once.
  const { busy, run } = useBusyGuard();
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  const setState = useCallback((next: ReplyNowState) => {
    if (alive.current) setStateRaw(next);
  }, []);

  const draft = useCallback(
    async (fanLine: string, replaceExisting: boolean) => {
      setState({ kind: "suggesting", fanLine });
      try {
        const record = await loadConfig();
        const result = await suggestReplies(record, fanLine);
        const first = result.variants[0];
        if (!first) throw new Error("no_variants");
        await pasteIntoInfloww(record, { text: first.text, facts: draftFactsOf(result), fanLine, replaceExisting });
        if (result.suggestion_id !== "") {
          sendFeedback(record, result.suggestion_id, "approve", { variantIdx: 0, chosenText: first.text }).catch(
            () => undefined,
          );
        }
        setState({
          kind: "ready",
          fanLine,
          variants: result.variants,
          pastedText: first.text,
          suggestionId: result.suggestion_id,
        });
      } catch (error) {
        setState({ kind: "error", code: errorText(error) });
      }
    },
    [setState],
  );

  const read = useCallback(async () => {
    setState({ kind: "reading" });
    let line: string;
    try {
      line = await invoke("read_infloww_fan_line");
    } catch (error) {
      setState({ kind: "error", code: errorText(error) });
      return;
    }
    await draft(line, false);
  }, [draft, setState]);

  const pasteOwn = useCallback(
    async (from: WritingOwn) => {
      const text = from.draft.trim();
      if (text === "") return;
      try {
        const record = await loadConfig();
        await pasteIntoInfloww(record, { text, facts: UNSCORED, fanLine: from.fanLine, replaceExisting: true });
        if (from.suggestionId !== "") {
          sendFeedback(record, from.suggestionId, "edit", { editedText: text, chosenText: text }).catch(() => undefined);
        }
        const { fanLine, variants, suggestionId } = from;
        setState({ kind: "ready", fanLine, variants, suggestionId, pastedText: text });
      } catch {
        // A failed own paste leaves the editor open with the text, silently.
      }
    },
    [setState],
  );

  return {
    state,
    busy,
    replyNow: () => void run(read),
    another: (from: Ready) => void run(() => draft(from.fanLine, true)),
    writeMine: (from: Ready) => setState({ ...from, kind: "writingOwn", draft: from.pastedText }),
    setDraft: (from: WritingOwn | Extract<ReplyNowState, { kind: "editing" }>, text: string) =>
      setState({ ...from, draft: text }),
    pasteOwn: (from: WritingOwn) => void run(() => pasteOwn(from)),
    cancelOwn: (from: WritingOwn) => {
      const { fanLine, variants, suggestionId, pastedText } = from;
      setState({ kind: "ready", fanLine, variants, suggestionId, pastedText });
    },
    typeManually: () => setState({ kind: "editing", draft: "" }),
    useManual: (text: string) => void run(() => draft(text.trim(), false)),
    reset: () => setState({ kind: "idle" }),
  };
}
