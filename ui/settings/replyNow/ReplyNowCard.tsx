import { invoke } from "../../native";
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
        <button type="button" className="reply-now-button" disabled={s.kind !== "idle"} onClick={card.replyNow}>
          {busyText[s.kind]}
        </button>
      );
    case "error": {
      const { message, action } = replyNowError(s.code);
      return (
        <div className="reply-now-error">
          <button type="button" className="reply-now-button accent" onClick={card.replyNow}>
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
        <div className="reply-now-card">
          <div className="card-caption caps">paste or type the fan message</div>
          <textarea
            className="field-input"
            rows={3}
            autoFocus
            placeholder="hey beautiful, send pics?"
            value={s.draft}
            onChange={(e) => card.setDraft(s, e.target.value)}
          />
          <div className="card-buttons">
            <button type="button" className="small-button" onClick={card.reset}>
              Cancel
            </button>
            <button
              type="button"
              className="primary-button"
              disabled={s.draft.trim() === ""}
              onClick={() => card.useManual(s.draft)}
            >
              Use it →
            </button>
          </div>
        </div>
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
            <button type="button" className="small-button" onClick={() => card.another(s)}>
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
        <div className="reply-now-card">
          <div className="card-caption-row">
            <span className="card-caption caps">your reply</span>
            <span className="card-caption caps accent-text">teaches the model →</span>
          </div>
          <textarea
            className="field-input"
            rows={4}
            autoFocus
            placeholder="write what you'd actually send to this fan…"
            value={s.draft}
            onChange={(e) => card.setDraft(s, e.target.value)}
          />
          <p className="card-note">
            parleybird will paste this into Infloww and remember it so the next suggestion lands closer to your voice.
          </p>
          <div className="card-buttons">
            <button type="button" className="small-button" onClick={() => card.cancelOwn(s)}>
              cancel
            </button>
            <button
              type="button"
              className="primary-button"
              disabled={s.draft.trim() === ""}
              onClick={() => card.pasteOwn(s)}
            >
              paste + teach →
            </button>
          </div>
        </div>
      );
  }
}
