const DESCRIPTIONS = {
  manual: "always asks for approval before sending. you press enter every time.",
  rare: "rarely auto-sends. only the safest, highest-confidence replies go on their own.",
  some: "auto-sends some, asks on others. a balance between speed and oversight.",
  most: "auto-sends most. asks before sending only on tricky messages (PPV, sensitive content).",
  almostAll: "auto-sends almost everything. only flags PPV pitches and risky asks.",
  all: "auto-sends every reply. zero clicks. you can still hit esc within 2 seconds to cancel.",
} as const;

/** What a level announces; decideSend (sendDecision.ts) makes it true. */
export function describeAutomationLevel(level: number): string {
  if (level === 0) return DESCRIPTIONS.manual;
  if (level < 25) return DESCRIPTIONS.rare;
  if (level < 50) return DESCRIPTIONS.some;
  if (level < 75) return DESCRIPTIONS.most;
  if (level < 100) return DESCRIPTIONS.almostAll;
  return DESCRIPTIONS.all;
}
