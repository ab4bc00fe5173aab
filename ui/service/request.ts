import { errorText, http } from "../native";
import { isObject } from "./json";
import { ServiceError } from "./serviceError";
import type { ServiceTarget } from "./types";

export interface RequestOptions {
  method?: "GET" | "POST";
  /** Sent as JSON; members whose value is undefined are left out, null is written as null. */
  body?: unknown;
}

function serviceUrl(baseUrl: string, path: string): string {
  return (baseUrl.endsWith("/") ? baseUrl.slice(0, -1) : baseUrl) + path;
}

function parseBody(text: string): unknown {
  if (text === "") return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

function failureMessage(status: number, statusText: string, parsed: unknown): string {
  if (isObject(parsed)) {
    const error = parsed.error;
    if (error !== undefined && error !== null && error !== "") return typeof error === "string" ? error : JSON.stringify(error);
  }
  return `${status} ${statusText}`;
}

/** One exchange with the service: JSON in and out, bearer key when the record has one. */
export async function serviceRequest(target: ServiceTarget, path: string, options: RequestOptions = {}): Promise<unknown> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (target.token !== "") headers.Authorization = `Bearer ${target.token}`;
  let response;
  try {
    response = await http.fetch({
      url: serviceUrl(target.baseUrl, path),
      method: options.method ?? "GET",
      headers,
      body: options.body === undefined ? null : JSON.stringify(options.body),
    });
  } catch (error) {
    throw new ServiceError(errorText(error));
  }
  const parsed = parseBody(response.body);
  if (response.status < 200 || response.status > 299) {
    throw new ServiceError(failureMessage(response.status, response.statusText, parsed));
  }
  return parsed;
}
