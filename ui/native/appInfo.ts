// Loaded on demand (import("../native/appInfo")) so that the first load stays small.
import { request, transport } from "./bridge";

export function getName(): Promise<string> {
  return request(transport, "app.getName");
}

export function getVersion(): Promise<string> {
  return request(transport, "app.getVersion");
}

export function getIdentifier(): Promise<string> {
  return request(transport, "app.getIdentifier");
}
