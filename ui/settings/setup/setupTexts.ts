const errorTexts: Record<string, string> = {
  accessibility_denied: "Accessibility is still missing. Grant access, then return here.",
  infloww_not_frontmost: "Infloww is not frontmost. Open a conversation in Infloww, then test again.",
  infloww_empty_snapshot: "Infloww is open, but no readable chat text was found.",
  infloww_no_fan_line: "No fan message was detected. Open a real conversation with a visible fan DM.",
  account_not_ready: "The private account is still being created. Wait a few seconds, then test again.",
  no_variants: "The server returned no drafts for this message.",
};

/** Known codes become sentences; anything else (a service message, an osascript detail) shows as it came. */
export function setupErrorText(code: string): string {
  return Object.hasOwn(errorTexts, code) ? (errorTexts[code] as string) : code;
}

export interface TestStepFacts {
  done: boolean;
  bootstrapRunning: boolean;
  accountReady: boolean;
  setupStatus: string | null;
}

/** The third step's tag: the first fact that applies wins. */
export function testStepTag(f: TestStepFacts): string {
  if (f.done) return "pasted";
  if (f.bootstrapRunning) return "setting up account";
  if (f.accountReady) return "ready";
  if (f.setupStatus) return f.setupStatus;
  return "creating account";
}

export type Access = "unknown" | "granted" | "denied";

export function accessTag(access: Access): string {
  if (access === "unknown") return "checking";
  return access === "granted" ? "granted" : "needs grant";
}
