import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../native";

const ignore = () => undefined;

export type Mode = "live" | "infloww";

const COMMANDS = {
  live: { get: "get_live_mode", set: "set_live_mode", other: "infloww" },
  infloww: { get: "get_infloww_mode", set: "set_infloww_mode", other: "live" },
} as const;

/**
 * Switches one native mode, keeping the two exclusive: turning one on turns the other off,
 * turning one off leaves the other alone. Failures are ignored; the controls keep the state
 * the user chose.
 */
export async function switchMode(mode: Mode, enabled: boolean): Promise<void> {
  await invoke(COMMANDS[mode].set, { enabled }).catch(ignore);
  if (enabled) await invoke(COMMANDS[COMMANDS[mode].other].set, { enabled: false }).catch(ignore);
}

/**
 * A mode as the core reports it: asked on display (and every `pollMs` when given, while the
 * window is on screen: a hidden window asks nothing, and asks at once when it shows again).
 * `show` sets what is shown at once; an answer to an ask made before that is dropped as stale.
 */
export function useReportedMode(mode: Mode, pollMs: number | null = null) {
  const [on, setOn] = useState(false);
  const changes = useRef(0);
  useEffect(() => {
    let shown = true;
    const ask = () => {
      const asked = changes.current;
      invoke(COMMANDS[mode].get).then((value) => {
        if (shown && asked === changes.current) setOn(value === true);
      }, ignore);
    };
    ask();
    if (pollMs === null) {
      return () => {
        shown = false;
      };
    }
    let timer: ReturnType<typeof setInterval> | undefined;
    const follow = () => {
      clearInterval(timer);
      timer = document.visibilityState === "hidden" ? undefined : setInterval(ask, pollMs);
    };
    const onVisibility = () => {
      if (document.visibilityState !== "hidden") ask();
      follow();
    };
    follow();
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      shown = false;
      clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [mode, pollMs]);
  const show = useCallback((value: boolean) => {
    changes.current++;
    setOn(value);
  }, []);
  return [on, show] as const;
}

/** A switch for one mode: shows the reported state, and a flip shows at once and then switches. */
export function useModeSwitch(mode: Mode) {
  const [on, show] = useReportedMode(mode);
  const flip = () => {
    show(!on);
    void switchMode(mode, !on);
  };
  return { on, show, flip };
}
