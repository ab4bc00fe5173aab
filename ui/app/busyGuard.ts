import { useState } from "react";

/**
 * One action at a time: `run` starts the action only when none started through this guard is
 * still running, and ignores the call otherwise. The check is synchronous, so the second click
 * of a double click is dropped even before the page has re-rendered the control as busy.
 */
export function createBusyGuard(onBusyChange: (busy: boolean) => void = () => {}) {
  let running = false;
  return {
    isBusy: () => running,
    /** Resolves true when the action ran, false when it was ignored; the action's failure is passed on. */
    async run(action: () => Promise<void>): Promise<boolean> {
      if (running) return false;
      running = true;
      onBusyChange(true);
      try {
        await action();
      } finally {
        running = false;
        onBusyChange(false);
      }
      return true;
    },
  };
}

export type BusyGuard = ReturnType<typeof createBusyGuard>;

/** The guard for a component: `busy` re-renders the control as disabled while an action runs. */
export function useBusyGuard(): { busy: boolean; run: BusyGuard["run"] } {
  const [busy, setBusy] = useState(false);
  const [guard] = useState(() => createBusyGuard(setBusy));
  return { busy, run: guard.run };
}
