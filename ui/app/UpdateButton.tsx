import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../native";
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

  const set = useCallback((next: UpdateButtonState) => {
    if (mounted.current) setState(next);
  }, []);

  const showVersion = useCallback(() => {
    runningVersion().then(
      (version) => set({ kind: "idle", version }),
      // Without a version the button still works; the version part just stays empty.
      (error: unknown) => console.warn("version unavailable:", error),
    );
  }, [set]);

  useEffect(() => {
    mounted.current = true;
    showVersion();
    return () => {
      mounted.current = false;
      clearTimeout(backToIdle.current);
    };
  }, [showVersion]);

  const press = async () => {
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
      disabled={!canPress(state)}
      onClick={() => void press()}
    >
      {updateButtonText(state)}
    </button>
  );
}
