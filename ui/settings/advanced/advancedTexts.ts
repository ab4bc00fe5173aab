import type { CreatorSummary } from "../../service";

/** First 8 and last 4 characters; a short token shows overlapping pieces rather than hiding any. */
export function tokenPreview(token: string): string {
  return `${token.slice(0, 8)}…${token.slice(-4)}`;
}

export function hotkeyLabel(platform: string): string {
  return platform.includes("Mac") ? "⌘+⇧+Space" : "Ctrl+Shift+Space";
}

export type Health =
  | { kind: "unchecked" }
  | { kind: "checking" }
  | { kind: "ok"; auth: boolean }
  | { kind: "error"; message: string };

export function healthText(h: Health): string {
  switch (h.kind) {
    case "unchecked":
      return "unchecked";
    case "checking":
      return "pinging...";
    case "ok":
      return `ok — auth ${h.auth ? "on" : "off"}`;
    case "error":
      return `down — ${h.message}`;
  }
}

export const probeEmptyText = "(nothing returned — Infloww not running, no Accessibility, or webview hides text from AX)";
export const probeLimit = 4000;

export function probeText(result: unknown): string {
  const text = typeof result === "string" ? result : "";
  if (text === "") return probeEmptyText;
  // Cut by code points so an emoji at the limit is not split in half.
  return text.length <= probeLimit ? text : Array.from(text).slice(0, probeLimit).join("");
}

export interface CreatorOption {
  value: string;
  text: string;
}

/** Options of the creator select; a stored id the service no longer lists still shows, by its id. */
export function creatorOptions(creators: readonly CreatorSummary[], creatorId: string): CreatorOption[] {
  const options: CreatorOption[] = [];
  if (creatorId === "") options.push({ value: "", text: "— select —" });
  for (const c of creators) {
    const id = String(c.id);
    options.push({ value: id, text: c.display_name || c.name || id });
  }
  if (creatorId !== "" && !creators.some((c) => String(c.id) === creatorId)) {
    options.push({ value: creatorId, text: creatorId });
  }
  return options;
}
