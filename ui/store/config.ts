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

/** The record before anything is stored; `baseUrl` is the service origin the build was made for. */
export function defaultConfig(baseUrl: string): Config {
  return { baseUrl, token: "", creatorId: "", password: "", automationLevel: 0, autoSend: false };
}
