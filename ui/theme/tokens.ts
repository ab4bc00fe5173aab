// The theme's names for use from script (inline styles); the values live in theme.css.

export const color = {
  ink: "var(--color-ink)",
  ink2: "var(--color-ink-2)",
  paper: "var(--color-paper)",
  mist: "var(--color-mist)",
  line: "var(--color-line)",
  lineSoft: "var(--color-line-soft)",
  mute: "var(--color-mute)",
  hush: "var(--color-hush)",
  cream: "var(--color-cream)",
  accent: "var(--color-accent)",
  accent2: "var(--color-accent-2)",
  bad: "var(--color-bad)",
} as const;

export const font = {
  sans: "var(--font-sans)",
  serif: "var(--font-serif)",
  mono: "var(--font-mono)",
} as const;

/** Colours the screens use directly, outside the token set. */
export const fixedColor = {
  success: "#00a85c",
  successBorder: "rgba(0, 168, 92, 0.3)",
  softAccent: "#e8e3ff",
  amberFill: "#fff6e6",
  amberBorder: "#f0c87a",
  amberText: "#7a5a10",
  scrim: "rgba(10, 10, 11, 0.45)",
  stepCard: "rgba(255, 255, 255, 0.9)",
  messageBox: "rgba(255, 255, 255, 0.95)",
} as const;

/** The violet-tinted soft shadow under cards, big buttons and dialogs; alpha from 0.15 to 0.40. */
export function softShadow(alpha: number, blurPx = 24, offsetYPx = 8): string {
  const a = Math.min(0.4, Math.max(0.15, alpha));
  return `0 ${offsetYPx}px ${blurPx}px rgba(70, 60, 160, ${a})`;
}

export type PillTone = "safe" | "moderate" | "risky" | "critical" | "ember" | "mute";

const CONFIDENCE_TONES: readonly PillTone[] = ["safe", "moderate", "risky", "critical"];

/** The pill class for a confidence label from the service; "mute" when there is none or it is unknown. */
export function confidencePillClass(label: string | null | undefined): string {
  const tone = CONFIDENCE_TONES.find((t) => t === label) ?? "mute";
  return `pill-glass pill-glass-${tone}`;
}
