import { invoke } from "../../native";
import { DraftCard } from "./DraftCard";
import { replyNowError, type ErrorActionKind } from "./replyNowTexts";
import { useReplyNow } from "./useReplyNow";

const busyText = { idle: "Reply now", reading: "reading Infloww…", suggesting: "drafting…" } as const;

export function ReplyNowCard() {
  const card = useReplyNow();
  const s = card.state;

  const runAction = (kind: ErrorActionKind) => {
    if (kind === "typeManually") return card.typeManually();
    void invoke(kind === "openAccessibility" ? "open_accessibility_settings" : "focus_infloww").catch(() => undefined);
  };

  switch (s.kind) {
    case "idle":
    case "reading":
    case "suggesting":
      return (
        <button
          type="button"
          className="reply-now-button"
          disabled={s.kind !== "idle" || card.busy}
          aria-busy={s.kind !== "idle"}
          onClick={card.replyNow}
        >
          {busyText[s.kind]}
        </button>
      );
    case "error": {
      const { message, action } = replyNowError(s.code);
      return (
        <div className="reply-now-error">
          <button type="button" className="reply-now-button accent" disabled={card.busy} onClick={card.replyNow}>
            Try again
          </button>
          <p className="reply-now-message" role="alert">
            {message}
          </p>
          {action && (
            <button type="button" className="small-button" onClick={() => runAction(action.kind)}>
              {action.label}
            </button>
          )}
        </div>
      );
    }
    case "editing":
      return (
        <DraftCard
          header={<div className="card-caption caps">paste or type the fan message</div>}
          rows={3}
          placeholder="hey beautiful, send pics?"
          draft={s.draft}
          onDraft={(text) => card.setDraft(s, text)}
          cancelLabel="Cancel"
          onCancel={card.reset}
          submitLabel="Use it →"
          busy={card.busy}
          onSubmit={() => card.useManual(s.draft)}
        />
      );
    case "ready":
      return (
        <div className="reply-now-ready">
          <div className="pasted-line caps">
            <span className="green-dot" aria-hidden="true" />
            pasted in Infloww · press enter
          </div>
          <p className="pasted-text">“{s.pastedText}”</p>
          <div className="card-buttons centred">
            <button type="button" className="small-button" disabled={card.busy} onClick={() => card.another(s)}>
              ↻ another
            </button>
            <button type="button" className="small-button" onClick={() => card.writeMine(s)}>
              ✏ write mine
            </button>
          </div>
          <button type="button" className="link-button" onClick={card.reset}>
            done
          </button>
        </div>
      );
    case "writingOwn":
      return (
        <DraftCard
          header={
            <div className="card-caption-row">
              <span className="card-caption caps">your reply</span>
              <span className="card-caption caps accent-text">teaches the model →</span>
            </div>
          }
          rows={4}
          placeholder="write what you'd actually send to this fan…"
          draft={s.draft}
          onDraft={(text) => card.setDraft(s, text)}
          note="parleybird will paste this into Infloww and remember it so the next suggestion lands closer to your voice."
          cancelLabel="cancel"
          onCancel={() => card.cancelOwn(s)}
          submitLabel="paste + teach →"
          busy={card.busy}
          onSubmit={() => card.pasteOwn(s)}
        />
      );
  }
}
