// Loaded on demand (import("../native/process")) so that the first load stays small.
import { request, transport } from "./bridge";

export function exitProcess(code: number): Promise<null> {
  return request(transport, "process.exit", { code });
}

/** Ends the program and starts the installed version. */
export function relaunch(): Promise<null> {
  return request(transport, "process.relaunch");
}
