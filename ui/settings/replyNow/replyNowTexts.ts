export type ErrorActionKind = "openAccessibility" | "focusInfloww" | "typeManually";

export interface ReplyNowErrorView {
  message: string;
  action: { label: string; kind: ErrorActionKind } | null;
}

const known: Record<string, ReplyNowErrorView> = {
  accessibility_denied: {
    message: "parleybird needs Accessibility permission to read Infloww.",
    action: { label: "open accessibility settings", kind: "openAccessibility" },
  },
  infloww_not_frontmost: {
    message: "open Infloww first, then click Reply now.",
    action: { label: "focus infloww", kind: "focusInfloww" },
  },
  infloww_empty_snapshot: {
    message: "Infloww is open but no readable text — open a conversation and try again.",
    action: null,
  },
  infloww_no_fan_line: {
    message: "no fan message detected. paste it manually below, then click Use it.",
    action: { label: "type manually", kind: "typeManually" },
  },
  no_variants: { message: "The server returned no drafts for this message.", action: null },
};

export function replyNowError(code: string): ReplyNowErrorView {
  return Object.hasOwn(known, code) ? (known[code] as ReplyNowErrorView) : { message: code, action: null };
}
