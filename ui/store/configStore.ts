import type { credentialsFor, kvStoreFor } from "../native";
import { defaultConfig, type Config } from "./config";

export interface StoreFacilities {
  kvStore: ReturnType<typeof kvStoreFor>;
  credentials: ReturnType<typeof credentialsFor>;
}

const CONFIG_KEY = "config";
const ONBOARDING_KEY = "first_run_onboarding_done";

// The record's secret fields and the credential-store entries that hold them.
const SECRETS = [
  ["token", "apiKey"],
  ["password", "password"],
] as const;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function sameValue(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

/** The settings operations of one window, over that window's store and credential facilities. */
export function createConfigStore(facilities: StoreFacilities) {
  const { kvStore, credentials } = facilities;
  let opening: Promise<void> | null = null;

  // One open per window, shared by every operation that starts while it runs. A failed open is
  // forgotten, so that the window's next operation tries again instead of failing for ever.
  function openStore(): Promise<void> {
    if (!opening) {
      opening = kvStore.load().then(
        () => undefined,
        (error: unknown) => {
          opening = null;
          throw error;
        },
      );
    }
    return opening;
  }

  async function loadConfig(): Promise<Config> {
    await openStore();
    const [stored, ...secrets] = await Promise.all([
      kvStore.get(CONFIG_KEY),
      ...SECRETS.map(([, entry]) => credentials.get(entry)),
    ]);
    // A file written before the secrets moved to the credential store still supplies them
    // through the overlay below, unless the credential store has its own entry.
    const record: Config = { ...defaultConfig(), ...(isPlainObject(stored) ? stored : {}) };
    SECRETS.forEach(([field], i) => {
      const secret = secrets[i];
      if (typeof secret === "string") record[field] = secret;
    });
    return record;
  }

  async function saveConfig(record: Config): Promise<void> {
    await openStore();
    for (const [field, entry] of SECRETS) {
      const value = record[field];
      await credentials.set(entry, typeof value === "string" ? value : "");
    }
    const secretFields: readonly string[] = SECRETS.map(([field]) => field);
    const rest = Object.fromEntries(Object.entries(record).filter(([field]) => !secretFields.includes(field)));
    await kvStore.set(CONFIG_KEY, rest);
    await kvStore.save();
  }

  /**
   * Stores what the user changed in a working copy without setting back what another window
   * saved meanwhile: the stored record is read afresh and only the fields where `edited`
   * differs from `base` (the copy as it was read) are written over it. Returns the record stored.
   */
  async function saveConfigChanges(base: Config, edited: Config): Promise<Config> {
    const record = await loadConfig();
    for (const field of Object.keys(edited)) {
      if (!sameValue(edited[field], base[field])) record[field] = edited[field];
    }
    await saveConfig(record);
    return record;
  }

  async function isOnboardingDone(): Promise<boolean> {
    await openStore();
    return Boolean(await kvStore.get(ONBOARDING_KEY));
  }

  async function setOnboardingDone(value: unknown = true): Promise<void> {
    await openStore();
    await kvStore.set(ONBOARDING_KEY, value);
    await kvStore.save();
  }

  return { loadConfig, saveConfig, saveConfigChanges, isOnboardingDone, setOnboardingDone };
}

export type ConfigStore = ReturnType<typeof createConfigStore>;
