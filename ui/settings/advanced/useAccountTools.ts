import { useCallback, useRef, useState } from "react";
import { errorText } from "../../native";
import { checkHealth, listCreators, login, type CreatorSummary } from "../../service";
import type { Config } from "../../store";
import type { SettingsWindow } from "../window/useSettingsWindow";
import type { Health } from "./advancedTexts";

export const TOKEN_SAVED_SHOWN_MS = 2000;

/**
 * Health, login and the fetched creators: they outlive the advanced screen, so that closing
 * and reopening it keeps every status line.
 */
export function useAccountTools(win: SettingsWindow) {
  const [health, setHealth] = useState<Health>({ kind: "unchecked" });
  const [loginStatus, setLoginStatus] = useState<string | null>(null);
  const [creators, setCreators] = useState<CreatorSummary[]>([]);
  const [creatorError, setCreatorError] = useState<string | null>(null);
  const loginSerial = useRef(0);

  const ping = useCallback(async (record: Config) => {
    setHealth({ kind: "checking" });
    try {
      const answer = await checkHealth(record);
      setHealth({ kind: "ok", auth: answer?.auth === true });
    } catch (error) {
      setHealth({ kind: "error", message: errorText(error) });
    }
  }, []);

  const { storeChanges } = win;
  const signIn = useCallback(
    async (record: Config) => {
      const serial = ++loginSerial.current;
      setLoginStatus("authenticating...");
      try {
        const answer = await login(record, record.password);
        if (typeof answer?.token !== "string" || answer.token === "") {
          throw new Error("the service answered /login without a token");
        }
        // Only the token comes from the answer: what the user typed while it was on its way stays.
        await storeChanges({ token: answer.token });
        setLoginStatus("token saved");
        setTimeout(() => loginSerial.current === serial && setLoginStatus(null), TOKEN_SAVED_SHOWN_MS);
      } catch (error) {
        setLoginStatus(`failed — ${errorText(error)}`);
      }
    },
    [storeChanges],
  );

  /** Fills the creator list; with no creator chosen, the first one becomes an (unsaved) edit. */
  const fetchCreators = useCallback(async (record: Config, chooseFirst: (id: string) => void) => {
    setCreatorError(null);
    try {
      const list = await listCreators(record);
      setCreators(list);
      const first = list[0];
      if (first !== undefined && record.creatorId === "") chooseFirst(String(first.id));
    } catch (error) {
      setCreatorError(errorText(error));
    }
  }, []);

  return { health, ping, loginStatus, signIn, creators, creatorError, fetchCreators };
}

export type AccountTools = ReturnType<typeof useAccountTools>;
