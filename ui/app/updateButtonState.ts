import { UPDATES_NOT_SET_UP } from "./updateFlow";

export type UpdateButtonState =
  | { kind: "idle"; version: string }
  | { kind: "checking" }
  | { kind: "available"; version: string }
  | { kind: "downloading"; percent: number }
  | { kind: "installed" }
  | { kind: "upToDate" }
  | { kind: "error"; message: string }
  | { kind: "notSetUp" };

export function updateButtonText(state: UpdateButtonState): string {
  switch (state.kind) {
    case "idle":
      return `v${state.version} · check for update`;
    case "checking":
      return "checking...";
    case "available":
      return `updating to v${state.version}...`;
    case "downloading":
      return `downloading ${state.percent}%`;
    case "installed":
      return "installed — relaunching";
    case "upToDate":
      return "up to date ✓";
    case "error":
      return `error: ${Array.from(state.message).slice(0, 30).join("")}`;
    case "notSetUp":
      return UPDATES_NOT_SET_UP;
  }
}

/** The button can be pressed when it is at rest: idle, up to date, or after an error. */
export function canPress(state: UpdateButtonState): boolean {
  return state.kind === "idle" || state.kind === "upToDate" || state.kind === "error";
}
