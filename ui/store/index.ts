import { credentials, kvStore } from "../native";
import { createConfigStore } from "./configStore";

export { DEFAULT_BASE_URL, defaultConfig, type Config } from "./config";
export { createConfigStore, type ConfigStore, type StoreFacilities } from "./configStore";

// This window's settings operations. The store is opened by the first of them and kept for the window's life.
const windowStore = createConfigStore({ kvStore, credentials });

export const { loadConfig, saveConfig, saveConfigChanges, isOnboardingDone, setOnboardingDone } = windowStore;
