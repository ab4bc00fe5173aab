import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../native";
import { useBusyGuard } from "./busyGuard";
import { canPress, updateButtonText, type UpdateButtonState } from "./updateButtonState";
import { installAvailableUpdate, isUpdatesNotSetUp, loadAppInfo, progressTracker } from "./updateFlow";

export const UP_TO_DATE_SHOWN_MS = 1800;

async function runningVersion(): Promise<string> {
  const { getVersion } = await loadAppInfo();
  return getVersion();
}

/** The small "v0.18.3 · check for update" button; each placement keeps its own state. */
export function UpdateButton({ className = "" }: { className?: string }) {
  const [state, setState] = useState<UpdateButtonState>({ kind: "idle", version: "" });
  const mounted = useRef(true);
  const backToIdle = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const version = useRef("");
  // A check or install runs at most once at a time, whatever arrives while it runs.
  const { busy, run } = useBusyGuard();

  const set = useCallback((next: UpdateButtonState) => {
    if (mounted.current) setState(next);
  }, []);

  // The version answer only ever turns a button at rest back to idle: one that arrives during
  // an install must not re-enable the button, and a failed read still ends "up to date" with
  // the version last known (empty when none was).
  const showVersion = useCallback(() => {
    const toIdle = () => {
      if (mounted.current) {
        setState((now) => (now.kind === "idle" || now.kind === "upToDate" ? { kind: "idle", version: version.current } : now));
      }
    };
    runningVersion().then(
      (known) => {
        version.current = known;
        toIdle();
      },
      (error: unknown) => {
        console.warn("version unavailable:", error);
        toIdle();
      },
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    showVersion();
    return () => {
      mounted.current = false;
      clearTimeout(backToIdle.current);
    };
  }, [showVersion]);

  const check = async () => {
    clearTimeout(backToIdle.current);
    set({ kind: "checking" });
    try {
      const update = await installAvailableUpdate(
        (found) => set({ kind: "available", version: found.version }),
        progressTracker(
          (percent) => set({ kind: "downloading", percent }),
          () => set({ kind: "installed" }),
        ),
      );
      if (update === null) {
        set({ kind: "upToDate" });
        backToIdle.current = setTimeout(showVersion, UP_TO_DATE_SHOWN_MS);
      }
    } catch (error) {
      set(isUpdatesNotSetUp(error) ? { kind: "notSetUp" } : { kind: "error", message: errorText(error) });
    }
  };

  return (
    <button
      type="button"
      className={`update-button no-drag ${className}`.trim()}
      disabled={busy || !canPress(state)}
      aria-busy={busy}
      onClick={() => void run(check)}
    >
      {updateButtonText(state)}
    </button>
  );
}
