import type { CreatorSummary } from "../service";
import type { Config } from "../store";

export type PanelStatus = "idle" | "loading" | "ready" | "error";

export interface Confidence {
  score: number;
  label: string;
}

/** Sources whose text came out of Infloww: the reply goes back there, over what the composer holds. */
const INFLOWW_SOURCES: readonly string[] = ["infloww-manual", "hotkey-infloww", "live"];

/** Sources for which the field carries a caption saying the text was read from Infloww. */
const READ_FROM_INFLOWW_SOURCES: readonly string[] = ["infloww-manual", "hotkey-infloww"];

export function isReadyForDrafting(config: Config | null): boolean {
  return config !== null && config.creatorId !== "" && config.baseUrl !== "";
}

/** The application a click pastes into, or null for whatever is frontmost. */
export function pasteTarget(source: string): "Infloww" | null {
  return INFLOWW_SOURCES.includes(source) ? "Infloww" : null;
}

export function showsReadFromInfloww(source: string, fanMessage: string): boolean {
  return READ_FROM_INFLOWW_SOURCES.includes(source) && fanMessage.trim() !== "";
}

/** What a creator is called in the switcher and the menu. */
export function creatorName(creator: CreatorSummary): string {
  return creator.display_name || creator.name || String(creator.id);
}

export function creatorLabel(creators: readonly CreatorSummary[], creatorId: string): string {
  const current = creators.find((c) => String(c.id) === creatorId);
  if (current && (current.display_name || current.name)) return creatorName(current);
  return creatorId || "no creator";
}

export function statusCaption(status: PanelStatus, variantCount: number, ready: boolean): string {
  switch (status) {
    case "loading":
      return "thinking...";
    case "ready":
      return `${variantCount} options`;
    case "error":
      return "error";
    case "idle":
      return ready ? "ready" : "needs setup";
  }
}

/** The score as a whole percentage, "83%" for 0.834. */
export function confidencePercent(score: number): string {
  return `${Math.round(score * 100)}%`;
}

const TONED_LABELS: readonly string[] = ["safe", "moderate", "risky", "critical"];

/** The pill's classes for a confidence label: its own tone, muted when empty, plain when unknown. */
export function confidencePillClasses(label: string): string {
  if (label === "") return "pill-glass pill-glass-mute";
  return TONED_LABELS.includes(label) ? `pill-glass pill-glass-${label}` : "pill-glass";
}

/** "safe" and "critical" carry a glyph in a solid ring; every other label a dashed ring. */
export function confidenceIcon(label: string): { ring: "icon-circle" | "icon-dashed"; glyph: string } {
  if (label === "safe") return { ring: "icon-circle", glyph: "✓" };
  if (label === "critical") return { ring: "icon-circle", glyph: "×" };
  return { ring: "icon-dashed", glyph: "" };
}

/** "01", "02", … */
export function draftNumber(index: number): string {
  return String(index + 1).padStart(2, "0");
}

export function isMacPlatform(): boolean {
  return /Mac/.test(navigator.platform || navigator.userAgent);
}

export function shortcutKeys(mac: boolean): { modifier: string; enter: string } {
  return { modifier: mac ? "⌘" : "ctrl", enter: "↵" };
}

export function hotkeyChip(mac: boolean): string {
  return mac ? "⌘+⇧+Space" : "Ctrl+Shift+Space";
}
