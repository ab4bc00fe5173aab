/** The drafting service's origin used by default: the local parleybird-service unless the build names another. */
export const DEFAULT_BASE_URL: string = import.meta.env.VITE_DEFAULT_BASE_URL || "http://127.0.0.1:8787";

/** Everything the user sets, in its stored field order. Fields a newer version wrote are kept as they are. */
export interface Config {
  baseUrl: string;
  token: string;
  creatorId: string;
  password: string;
  /** 0 to 100 in steps of 5. */
  automationLevel: number;
  autoSend: boolean;
  [extra: string]: unknown;
}

export function defaultConfig(): Config {
  return { baseUrl: DEFAULT_BASE_URL, token: "", creatorId: "", password: "", automationLevel: 0, autoSend: false };
}
