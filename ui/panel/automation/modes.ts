import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../native";

const ignore = () => undefined;

// The two native modes are kept exclusive here: turning one on turns the other off, turning one
// off leaves the other alone. Failures are ignored; the controls keep the state the user chose.

export async function switchLiveMode(enabled: boolean): Promise<void> {
  await invoke("set_live_mode", { enabled }).catch(ignore);
  if (enabled) await invoke("set_infloww_mode", { enabled: false }).catch(ignore);
}

export async function switchInflowwMode(enabled: boolean): Promise<void> {
  await invoke("set_infloww_mode", { enabled }).catch(ignore);
  if (enabled) await invoke("set_live_mode", { enabled: false }).catch(ignore);
}

/**
 * A mode as the core reports it: asked on display (and every `pollMs` when given). `show` sets
 * what is shown at once; an answer to an ask made before that is dropped as stale.
 */
export function useReportedMode(command: "get_live_mode" | "get_infloww_mode", pollMs: number | null = null) {
  const [on, setOn] = useState(false);
  const changes = useRef(0);
  useEffect(() => {
    let shown = true;
    const ask = () => {
      const asked = changes.current;
      invoke(command).then((value) => {
        if (shown && asked === changes.current) setOn(value === true);
      }, ignore);
    };
    ask();
    const timer = pollMs === null ? undefined : setInterval(ask, pollMs);
    return () => {
      shown = false;
      clearInterval(timer);
    };
  }, [command, pollMs]);
  const show = useCallback((value: boolean) => {
    changes.current++;
    setOn(value);
  }, []);
  return [on, show] as const;
}
