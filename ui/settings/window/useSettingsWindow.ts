import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import { useBusyGuard } from "../../app/busyGuard";
import { errorText, invoke } from "../../native";
import { listTemplates, registerAccount, saveCreator, type RegisterAnswer, type VoiceTemplate } from "../../service";
import {
  defaultConfig,
  isOnboardingDone,
  loadConfig,
  previousApiKey,
  saveConfigChanges,
  serviceOrigin,
  type Config,
} from "../../store";
import type { Access } from "../setup/setupTexts";
import { chooseStarterTemplate, profileFromTemplate } from "./starterCreator";

export const ACCESS_RECHECK_MS = 2000;
export const READY_CLEAR_MS = 2200;

/** The settings window's shared state and the actions that several screens use. */
export interface SettingsWindow {
  record: Config;
  /** Changes one field of the working record; nothing is stored. */
  edit: <K extends keyof Config>(field: K, value: Config[K]) => void;
  /**
   * Makes `next` the working record and stores what differs from the stored record; rejects with
   * the store's error, after setting back the fields this call changed (unless edited since).
   * An emptied API key is not stored over an existing one: the key stays, and the window asks
   * whether to replace the account (`replacing`).
   */
  store: (next: Config) => Promise<void>;
  /** Stores the working record as it stands with `changes` applied, as `store` does. */
  storeChanges: (changes: Partial<Config>) => Promise<void>;
  /** The start-up read finished successfully. */
  loaded: boolean;
  /** Why the start-up read failed; nothing is set up while it stands. */
  loadError: string | null;
  retryLoad: () => void;
  setupDone: boolean | null;
  markSetupDone: () => void;
  access: Access;
  bootstrapRunning: boolean;
  setupStatus: string | null;
  /** The starter voices on offer, or null while the picker is closed. */
  voicePicker: VoiceTemplate[] | null;
  startBootstrap: () => void;
  pickTemplate: (template: VoiceTemplate) => void;
  /** A template pick is being stored; further picks are ignored until it ends. */
  pickingTemplate: boolean;
  /** The stored API key that a new account would replace, while the window waits for the user's answer. */
  replacing: string | null;
  /** The user agreed: a new account is made and the stored key is kept as the previous one. */
  confirmReplace: () => void;
  /** The user declined: the stored key stays, and goes back into the key field. */
  keepAccount: () => void;
  /** The key that the last change of account replaced, kept so the user can go back to it. */
  previousKey: string | null;
  advancedOpen: boolean;
  setAdvancedOpen: (open: boolean) => void;
}

async function withOrigin(record: Config): Promise<Config> {
  return record.baseUrl === "" ? { ...record, baseUrl: await serviceOrigin() } : record;
}

// An answer without a key would leave the window with no account while claiming success.
function apiKeyOf(answer: RegisterAnswer): string {
  const key = answer?.api_key;
  if (typeof key !== "string" || key === "") throw new Error("the service answered /register without an api_key");
  return key;
}

/** After a failed store: the fields it changed go back, unless the user edited them while it ran. */
function rollBack(current: Config, before: Config, sent: Config): Config {
  const next: Config = { ...current };
  for (const field of Object.keys(sent)) {
    if (sent[field] !== before[field] && current[field] === sent[field]) next[field] = before[field];
  }
  return next;
}

/** After a store: what others stored meanwhile comes in, except fields edited while the store ran. */
function afterStore(current: Config, sent: Config, stored: Config): Config {
  const next: Config = { ...stored };
  for (const field of Object.keys(current)) {
    if (current[field] !== sent[field]) next[field] = current[field];
  }
  return next;
}

export function useSettingsWindow(): SettingsWindow {
  // Until the start-up read, the record has no address; nothing uses it before then.
  const [record, setRecordState] = useState<Config>(() => defaultConfig(""));
  const [loaded, setLoaded] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [loadAttempt, setLoadAttempt] = useState(0);
  const [replacing, setReplacing] = useState<string | null>(null);
  const [previousKey, setPreviousKey] = useState<string | null>(null);
  const templatePick = useBusyGuard();
  const [setupDone, setSetupDone] = useState<boolean | null>(null);
  const [access, setAccess] = useState<Access>("unknown");
  const [bootstrapRunning, setBootstrapRunning] = useState(false);
  const [setupStatus, setSetupStatus] = useState<string | null>(null);
  const [voicePicker, setVoicePicker] = useState<VoiceTemplate[] | null>(null);
  const [advancedOpen, setAdvancedOpen] = useState(false);

  // Async work reads these, not the render's copies, so it always sees the record as it stands.
  const recordRef = useRef(record);
  const baseRef = useRef<Config>(record);
  const runningRef = useRef(false);
  const aliveRef = useRef(true);
  const statusSerial = useRef(0);

  useEffect(() => {
    aliveRef.current = true;
    return () => {
      aliveRef.current = false;
    };
  }, []);

  const setRecord = useCallback((next: Config) => {
    recordRef.current = next;
    setRecordState(next);
  }, []);

  // Shown only as a way back; a failed read just leaves the offer out.
  const readPreviousKey = useCallback(() => {
    previousApiKey().then(
      (key) => aliveRef.current && setPreviousKey(key),
      () => undefined,
    );
  }, []);

  const edit = useCallback(
    <K extends keyof Config>(field: K, value: Config[K]) => setRecord({ ...recordRef.current, [field]: value }),
    [setRecord],
  );

  const store = useCallback(
    async (next: Config) => {
      const before = recordRef.current;
      const storedKey = baseRef.current.token;
      // Emptying the key field is no consent to lose the account behind the stored key.
      const keepKey = next.token === "" && storedKey !== "";
      const sent = keepKey ? { ...next, token: storedKey } : next;
      setRecord(sent);
      try {
        const stored = await saveConfigChanges(baseRef.current, sent);
        baseRef.current = stored;
        if (aliveRef.current) setRecord(afterStore(recordRef.current, sent, stored));
        readPreviousKey();
      } catch (error) {
        if (aliveRef.current) setRecord(rollBack(recordRef.current, before, sent));
        throw error;
      }
      if (keepKey && aliveRef.current) setReplacing(storedKey);
    },
    [setRecord, readPreviousKey],
  );

  const storeChanges = useCallback(
    (changes: Partial<Config>) => store({ ...recordRef.current, ...changes } as Config),
    [store],
  );

  // A new account is adopted only once it is stored: a key that only this window held would
  // be lost at the next start, while the window claimed to be ready. The address it was made at
  // is stored with it, default or not, since the key belongs to that service.
  const storeNewAccount = useCallback(
    async (next: Config) => {
      const before = recordRef.current;
      const stored = await saveConfigChanges(baseRef.current, next, ["baseUrl"]);
      baseRef.current = stored;
      if (aliveRef.current) setRecord(afterStore(recordRef.current, before, stored));
      readPreviousKey();
    },
    [setRecord, readPreviousKey],
  );

  const showStatus = useCallback((text: string | null, clearAfterMs?: number) => {
    const serial = ++statusSerial.current;
    setSetupStatus(text);
    if (clearAfterMs === undefined) return;
    setTimeout(() => {
      if (aliveRef.current && statusSerial.current === serial) setSetupStatus(null);
    }, clearAfterMs);
  }, []);

  // Start-up read. A failure is shown with a retry and never taken for a first run: the
  // account bootstrap that a first run starts would replace the account that could not be read.
  useEffect(() => {
    let gone = false;
    Promise.all([loadConfig(), isOnboardingDone()]).then(
      ([stored, done]) => {
        if (gone) return;
        baseRef.current = stored;
        setRecord(stored);
        setSetupDone(done);
        setLoadError(null);
        setLoaded(true);
        readPreviousKey();
      },
      (error: unknown) => {
        if (!gone) setLoadError(errorText(error));
      },
    );
    return () => {
      gone = true;
    };
  }, [setRecord, readPreviousKey, loadAttempt]);

  const retryLoad = useCallback(() => {
    setLoadError(null);
    setLoadAttempt((n) => n + 1);
  }, []);

  // Accessibility watch: until granted, check now and every 2 s; each change of the answer restarts it.
  useEffect(() => {
    if (access === "granted") return;
    let gone = false;
    const check = () =>
      invoke("check_accessibility").then(
        (granted) => !gone && setAccess(granted === true ? "granted" : "denied"),
        () => !gone && setAccess("denied"),
      );
    void check();
    const timer = setInterval(check, ACCESS_RECHECK_MS);
    return () => {
      gone = true;
      clearInterval(timer);
    };
  }, [access]);

  const autoBootstrap = useEffectEvent(async () => {
    runningRef.current = true;
    setBootstrapRunning(true);
    const startToken = recordRef.current.token;
    // A changed token (or a closed window) means the user moved on: the results are dropped.
    const cancelled = () => !aliveRef.current || recordRef.current.token !== startToken;
    let storing = false;
    try {
      const base = await withOrigin(recordRef.current);
      const token = apiKeyOf(await registerAccount(base));
      if (cancelled()) return;
      let next: Config = { ...base, token };
      try {
        const template = chooseStarterTemplate(await listTemplates(next));
        if (template) {
          const profile = profileFromTemplate(template, Date.now());
          await saveCreator(next, profile);
          next = { ...next, creatorId: profile.id };
        }
      } catch {
        // The account is kept without a creator; one can be chosen in the advanced screen.
      }
      if (cancelled()) return;
      // From here the token changes because of this bootstrap itself, not because the user moved on.
      storing = true;
      await storeNewAccount(next);
      showStatus("ready", READY_CLEAR_MS);
    } catch (error) {
      if (storing || !cancelled()) showStatus(`auto-setup failed — ${errorText(error)}`);
    } finally {
      runningRef.current = false;
      if (aliveRef.current) setBootstrapRunning(false);
    }
  });

  // Only a first run (no key stored) makes an account without asking; an emptied key field
  // over a stored key waits for the user's consent.
  useEffect(() => {
    if (loaded && record.token === "" && baseRef.current.token === "" && !runningRef.current) void autoBootstrap();
  }, [loaded, record.token]);

  const bootstrapByButton = useCallback(() => {
    if (runningRef.current) return;
    runningRef.current = true;
    setBootstrapRunning(true);
    showStatus("creating account...");
    void (async () => {
      try {
        const base = await withOrigin(recordRef.current);
        const next: Config = { ...base, token: apiKeyOf(await registerAccount(base)) };
        await storeNewAccount(next);
        showStatus("pick your voice");
        const templates = await listTemplates(next);
        if (aliveRef.current) setVoicePicker(Array.isArray(templates) ? templates : []);
      } catch (error) {
        if (aliveRef.current) showStatus(`failed — ${errorText(error)}`);
      } finally {
        runningRef.current = false;
        if (aliveRef.current) setBootstrapRunning(false);
      }
    })();
  }, [storeNewAccount, showStatus]);

  const startBootstrap = useCallback(() => {
    if (runningRef.current) return;
    const storedKey = baseRef.current.token;
    if (storedKey !== "") setReplacing(storedKey);
    else bootstrapByButton();
  }, [bootstrapByButton]);

  const confirmReplace = useCallback(() => {
    setReplacing(null);
    bootstrapByButton();
  }, [bootstrapByButton]);

  const keepAccount = useCallback(() => {
    setReplacing(null);
    if (recordRef.current.token === "") setRecord({ ...recordRef.current, token: baseRef.current.token });
  }, [setRecord]);

  const { run: runPick } = templatePick;
  const pickTemplate = useCallback(
    (template: VoiceTemplate) =>
      void runPick(async () => {
        showStatus(`creating ${template.label}...`);
        try {
          const profile = profileFromTemplate(template, Date.now());
          await saveCreator(recordRef.current, profile);
          await storeChanges({ creatorId: profile.id });
          if (!aliveRef.current) return;
          setVoicePicker(null);
          showStatus("ready", READY_CLEAR_MS);
        } catch (error) {
          if (aliveRef.current) showStatus(`failed — ${errorText(error)}`);
        }
      }),
    [runPick, storeChanges, showStatus],
  );

  const markSetupDone = useCallback(() => setSetupDone(true), []);

  return {
    record,
    edit,
    store,
    storeChanges,
    loaded,
    loadError,
    retryLoad,
    setupDone,
    markSetupDone,
    access,
    bootstrapRunning,
    setupStatus,
    voicePicker,
    startBootstrap,
    pickTemplate,
    pickingTemplate: templatePick.busy,
    replacing,
    confirmReplace,
    keepAccount,
    previousKey,
    advancedOpen,
    setAdvancedOpen,
  };
}
