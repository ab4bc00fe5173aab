import { appInfoFor, credentialsFor, kvStoreFor, transport, type Transport } from "../native";
import type { Config } from "./config";
import { createConfigStore, type ConfigStore } from "./configStore";

export { defaultConfig, type Config } from "./config";
export { createConfigStore, type ConfigStore, type StoreFacilities } from "./configStore";

// One set of settings operations per native connection, i.e. per window: the store is opened by
// the first of them and kept for the window's life. (A test that installs a new fake gets a fresh one.)
const perWindow = new WeakMap<Transport, ConfigStore>();

function windowStore(): ConfigStore {
  const current = transport();
  let store = perWindow.get(current);
  if (!store) {
    const link = () => current;
    store = createConfigStore({ kvStore: kvStoreFor(link), credentials: credentialsFor(link), appInfo: appInfoFor(link) });
    perWindow.set(current, store);
  }
  return store;
}

export const loadConfig = (): Promise<Config> => windowStore().loadConfig();
export const saveConfigChanges = (base: Config, edited: Config, pinned: readonly string[] = []): Promise<Config> =>
  windowStore().saveConfigChanges(base, edited, pinned);
export const previousApiKey = (): Promise<string | null> => windowStore().previousApiKey();
export const serviceOrigin = (): Promise<string> => windowStore().serviceOrigin();
export const isOnboardingDone = (): Promise<boolean> => windowStore().isOnboardingDone();
export const setOnboardingDone = (value: unknown = true): Promise<void> => windowStore().setOnboardingDone(value);
