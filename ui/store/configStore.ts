import type { appInfoFor, credentialsFor, kvStoreFor } from "../native";
import { defaultConfig, type Config } from "./config";

export interface StoreFacilities {
  kvStore: ReturnType<typeof kvStoreFor>;
  credentials: ReturnType<typeof credentialsFor>;
  appInfo: ReturnType<typeof appInfoFor>;
}

const CONFIG_KEY = "config";
const ONBOARDING_KEY = "first_run_onboarding_done";
// The record's secret fields and the credential-store entries that hold them.
const SECRETS = [
  ["token", "apiKey"],
  ["password", "password"],
] as const;
const SECRET_FIELDS: readonly string[] = SECRETS.map(([field]) => field);

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function sameValue(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

// A known field of another type than its default (a token stored as null, a level stored as
// text) counts as absent: used as it is, null would go out as "Bearer null".
function hasFieldType(field: string, value: unknown, defaults: Config): boolean {
  if (!(field in defaults)) return true;
  const expected = typeof defaults[field];
  if (typeof value !== expected) return false;
  return expected !== "number" || Number.isFinite(value);
}

/** The settings operations of one window, over that window's store and credential facilities. */
export function createConfigStore(facilities: StoreFacilities) {
  const { kvStore, credentials, appInfo } = facilities;
  let opening: Promise<void> | null = null;
  let origin: Promise<string> | null = null;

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

  /** The service origin this build was made for: the default `baseUrl`. */
  function serviceOrigin(): Promise<string> {
    if (!origin) {
      origin = appInfo.getServiceOrigin().catch((error: unknown) => {
        origin = null;
        throw error;
      });
    }
    return origin;
  }

  // The default record, overlaid by each stored member of the right type, overlaid by each
  // secret entry that exists (a file written before the secrets moved to the credential store
  // still supplies them, unless the credential store has its own entry).
  function recordFrom(stored: unknown, secrets: readonly unknown[], baseUrl: string): Config {
    const record = defaultConfig(baseUrl);
    const defaults = defaultConfig(baseUrl);
    for (const [field, value] of Object.entries(isPlainObject(stored) ? stored : {})) {
      if (hasFieldType(field, value, defaults)) record[field] = value;
    }
    SECRETS.forEach(([field], i) => {
      const secret = secrets[i];
      if (typeof secret === "string") record[field] = secret;
    });
    return record;
  }

  async function recordOver(stored: unknown): Promise<Config> {
    const [baseUrl, ...secrets] = await Promise.all([
      serviceOrigin(),
      ...SECRETS.map(([, entry]) => credentials.get(entry)),
    ]);
    return recordFrom(stored, secrets, baseUrl);
  }

  async function loadConfig(): Promise<Config> {
    await openStore();
    return recordOver(await kvStore.get(CONFIG_KEY));
  }

  /**
   * Stores what the user changed in a working copy without setting back what another window
   * saved meanwhile: only the fields where `edited` differs from `base` (the copy as it was
   * read) are written. The settings file takes them as one change set that the native store
   * merges and writes under one lock, so two saves close together keep each other's fields.
   * An API key that is replaced is kept as the previous key, so the account behind it can be
   * reached again. Fields named in `pinned` are written even when unchanged. Returns the record
   * as stored.
   */
  async function saveConfigChanges(base: Config, edited: Config, pinned: readonly string[] = []): Promise<Config> {
    await openStore();
    const changed = Object.keys(edited).filter((field) => pinned.includes(field) || !sameValue(edited[field], base[field]));
    const [stored, ...secrets] = await Promise.all([
      kvStore.get(CONFIG_KEY),
      ...SECRETS.map(([, entry]) => credentials.get(entry)),
    ]);
    const fileRecord = isPlainObject(stored) ? stored : {};
    for (const [i, [field, entry]] of SECRETS.entries()) {
      const inStore = secrets[i];
      const fromFile = fileRecord[field];
      // What the record holds now: the credential entry, else an old file's member.
      const current = typeof inStore === "string" ? inStore : typeof fromFile === "string" ? fromFile : "";
      const wanted = changed.includes(field) ? edited[field] : current;
      const next = typeof wanted === "string" ? wanted : "";
      if (entry === "apiKey" && current !== "" && next !== current) {
        await credentials.set("previousApiKey", current);
      }
      // Written when it changes, and once for an old file's secret before it leaves the file.
      if (next !== current || typeof inStore !== "string") await credentials.set(entry, next);
    }
    const set = Object.fromEntries(
      changed.filter((field) => !SECRET_FIELDS.includes(field)).map((field) => [field, edited[field]]),
    );
    const merged = await kvStore.merge(CONFIG_KEY, set, [...SECRET_FIELDS]);
    return recordOver(merged);
  }

  /** The API key that the last change of account replaced, or null when none was replaced. */
  async function previousApiKey(): Promise<string | null> {
    const key = await credentials.get("previousApiKey");
    return typeof key === "string" && key !== "" ? key : null;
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

  return { loadConfig, saveConfigChanges, previousApiKey, serviceOrigin, isOnboardingDone, setOnboardingDone };
}

export type ConfigStore = ReturnType<typeof createConfigStore>;
