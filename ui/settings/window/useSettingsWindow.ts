import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import { errorText, invoke } from "../../native";
import { listTemplates, registerAccount, saveCreator, type RegisterAnswer, type VoiceTemplate } from "../../service";
import {
  DEFAULT_BASE_URL,
  defaultConfig,
  isOnboardingDone,
  loadConfig,
  saveConfigChanges,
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
  /** Makes `next` the working record and stores it whole; rejects with the store's error. */
  store: (next: Config) => Promise<void>;
  loaded: boolean;
  setupDone: boolean | null;
  markSetupDone: () => void;
  access: Access;
  bootstrapRunning: boolean;
  setupStatus: string | null;
  /** The starter voices on offer, or null while the picker is closed. */
  voicePicker: VoiceTemplate[] | null;
  startBootstrap: () => void;
  pickTemplate: (template: VoiceTemplate) => void;
  advancedOpen: boolean;
  setAdvancedOpen: (open: boolean) => void;
}

function withOrigin(record: Config): Config {
  return record.baseUrl === "" ? { ...record, baseUrl: DEFAULT_BASE_URL } : record;
}

// An answer without a key would leave the window with no account while claiming success.
function apiKeyOf(answer: RegisterAnswer): string {
  const key = answer?.api_key;
  if (typeof key !== "string" || key === "") throw new Error("the service answered /register without an api_key");
  return key;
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
  const [record, setRecordState] = useState<Config>(defaultConfig);
  const [loaded, setLoaded] = useState(false);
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

  const edit = useCallback(
    <K extends keyof Config>(field: K, value: Config[K]) => setRecord({ ...recordRef.current, [field]: value }),
    [setRecord],
  );

  const store = useCallback(
    async (next: Config) => {
      setRecord(next);
      const stored = await saveConfigChanges(baseRef.current, next);
      baseRef.current = stored;
      if (aliveRef.current) setRecord(afterStore(recordRef.current, next, stored));
    },
    [setRecord],
  );

  // A new account is adopted only once it is stored: a key that only this window held would
  // be lost at the next start, while the window claimed to be ready.
  const storeNewAccount = useCallback(
    async (next: Config) => {
      const before = recordRef.current;
      const stored = await saveConfigChanges(baseRef.current, next);
      baseRef.current = stored;
      if (aliveRef.current) setRecord(afterStore(recordRef.current, before, stored));
    },
    [setRecord],
  );

  const showStatus = useCallback((text: string | null, clearAfterMs?: number) => {
    const serial = ++statusSerial.current;
    setSetupStatus(text);
    if (clearAfterMs === undefined) return;
    setTimeout(() => {
      if (aliveRef.current && statusSerial.current === serial) setSetupStatus(null);
    }, clearAfterMs);
  }, []);

  // Start-up read: a failure is silent and leaves the default record with setup not done.
  useEffect(() => {
    let gone = false;
    Promise.all([loadConfig(), isOnboardingDone()]).then(
      ([stored, done]) => {
        if (gone) return;
        baseRef.current = stored;
        setRecord(stored);
        setSetupDone(done);
        setLoaded(true);
      },
      () => {
        if (gone) return;
        setSetupDone(false);
        setLoaded(true);
      },
    );
    return () => {
      gone = true;
    };
  }, [setRecord]);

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
      const base = withOrigin(recordRef.current);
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

  useEffect(() => {
    if (loaded && record.token === "" && !runningRef.current) void autoBootstrap();
  }, [loaded, record.token]);

  const startBootstrap = useCallback(() => {
    if (runningRef.current) return;
    runningRef.current = true;
    setBootstrapRunning(true);
    showStatus("creating account...");
    void (async () => {
      try {
        const base = withOrigin(recordRef.current);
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

  const pickTemplate = useCallback(
    (template: VoiceTemplate) => {
      showStatus(`creating ${template.label}...`);
      void (async () => {
        try {
          const profile = profileFromTemplate(template, Date.now());
          await saveCreator(recordRef.current, profile);
          await store({ ...recordRef.current, creatorId: profile.id });
          if (!aliveRef.current) return;
          setVoicePicker(null);
          showStatus("ready", READY_CLEAR_MS);
        } catch (error) {
          if (aliveRef.current) showStatus(`failed — ${errorText(error)}`);
        }
      })();
    },
    [store, showStatus],
  );

  const markSetupDone = useCallback(() => setSetupDone(true), []);

  return {
    record,
    edit,
    store,
    loaded,
    setupDone,
    markSetupDone,
    access,
    bootstrapRunning,
    setupStatus,
    voicePicker,
    startBootstrap,
    pickTemplate,
    advancedOpen,
    setAdvancedOpen,
  };
}
