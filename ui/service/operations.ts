import { isObject } from "./json";
import { serviceRequest } from "./request";
import { ServiceError } from "./serviceError";
import { normaliseSuggestion } from "./suggestions";
import type {
  CreatorProfile,
  CreatorSave,
  CreatorStats,
  CreatorSummary,
  Drip,
  FeedbackAction,
  FeedbackOptions,
  HealthInfo,
  LoginAnswer,
  ProviderChanges,
  ProviderConfig,
  ProviderTest,
  RegisterAnswer,
  ServiceTarget,
  SuggestionResult,
  VoiceTemplate,
  WinbackScanOptions,
} from "./types";

export const NO_CREATOR_SELECTED = "no creator selected — open settings to pick one";

/**
 * An id as one path segment: percent-encoded, so that a space, "?", "#" or "/" stays inside
 * it. "." and ".." cannot be written as a segment at all (URL parsers resolve them, encoded
 * or not), so they and the empty id are refused before anything is sent.
 */
export function pathSegment(id: string | number): string {
  const text = String(id);
  if (text === "" || text === "." || text === "..") throw new ServiceError(`not a valid id: "${text}"`);
  return encodeURIComponent(text);
}

export async function checkHealth(target: ServiceTarget): Promise<HealthInfo> {
  return (await serviceRequest(target, "/health")) as HealthInfo;
}

export async function login(target: ServiceTarget, password: string): Promise<LoginAnswer> {
  return (await serviceRequest(target, "/login", { method: "POST", body: { password } })) as LoginAnswer;
}

export async function registerAccount(target: ServiceTarget): Promise<RegisterAnswer> {
  return (await serviceRequest(target, "/register", { method: "POST", body: { name: null } })) as RegisterAnswer;
}

export async function listCreators(target: ServiceTarget): Promise<CreatorSummary[]> {
  const parsed = await serviceRequest(target, "/creators");
  if (Array.isArray(parsed)) return parsed as CreatorSummary[];
  if (isObject(parsed) && Array.isArray(parsed.creators)) return parsed.creators as CreatorSummary[];
  return [];
}

export async function getCreator(target: ServiceTarget, creatorId: string): Promise<CreatorProfile> {
  return (await serviceRequest(target, `/creators/${pathSegment(creatorId)}`)) as CreatorProfile;
}

/** Saving with an existing `id` replaces that profile. */
export function saveCreator(target: ServiceTarget, profile: CreatorSave): Promise<unknown> {
  return serviceRequest(target, "/creators", { method: "POST", body: profile });
}

export async function listTemplates(target: ServiceTarget): Promise<VoiceTemplate[]> {
  return (await serviceRequest(target, "/templates")) as VoiceTemplate[];
}

export async function getStats(target: ServiceTarget, creatorId: string): Promise<CreatorStats> {
  return (await serviceRequest(target, `/stats/${pathSegment(creatorId)}`)) as CreatorStats;
}

/** Drafts three replies to a fan message for the record's creator; refuses to run without one. */
export async function suggestReplies(
  target: ServiceTarget,
  fanMessage: string,
  fanId = "desktop_session",
): Promise<SuggestionResult> {
  if (target.creatorId === "") throw new ServiceError(NO_CREATOR_SELECTED);
  const raw = await serviceRequest(target, "/suggest", {
    method: "POST",
    body: { creator_id: target.creatorId, fan_id: fanId, fan_message: fanMessage, n: 3 },
  });
  return normaliseSuggestion(raw);
}

export function sendFeedback(
  target: ServiceTarget,
  suggestionId: string,
  action: FeedbackAction,
  options: FeedbackOptions = {},
): Promise<unknown> {
  return serviceRequest(target, "/feedback", {
    method: "POST",
    body: {
      suggestion_id: suggestionId,
      action,
      chosen_variant_idx: options.variantIdx,
      chosen_text: options.chosenText,
      edited_text: options.editedText,
    },
  });
}

export async function listWinbackDrips(target: ServiceTarget, creatorId: string): Promise<Drip[]> {
  const parsed = await serviceRequest(target, `/winback/${pathSegment(creatorId)}`);
  return isObject(parsed) && Array.isArray(parsed.drips) ? (parsed.drips as Drip[]) : [];
}

export async function scanWinback(target: ServiceTarget, creatorId: string, options: WinbackScanOptions = {}): Promise<unknown> {
  return serviceRequest(target, `/winback/${pathSegment(creatorId)}/scan`, {
    method: "POST",
    body: { max: options.max ?? 5, cooldown_days: options.cooldownDays ?? 7 },
  });
}

export async function dismissDrip(target: ServiceTarget, dripId: string | number): Promise<unknown> {
  return serviceRequest(target, `/winback/drips/${pathSegment(dripId)}/dismiss`, { method: "POST" });
}

export async function markDripSent(target: ServiceTarget, dripId: string | number, chosenText: string): Promise<unknown> {
  return serviceRequest(target, `/winback/drips/${pathSegment(dripId)}/sent`, { method: "POST", body: { chosen_text: chosenText } });
}

/** The drafting provider's settings; the service answers only an operator's key. */
export async function getProviderConfig(target: ServiceTarget): Promise<ProviderConfig> {
  return (await serviceRequest(target, "/config")) as ProviderConfig;
}

export async function saveProviderConfig(target: ServiceTarget, changes: ProviderChanges): Promise<ProviderConfig> {
  return (await serviceRequest(target, "/config", { method: "POST", body: changes })) as ProviderConfig;
}

/** The service drafts one reply through the provider with these changes applied, without saving them. */
export async function testProviderConfig(target: ServiceTarget, changes: ProviderChanges): Promise<ProviderTest> {
  return (await serviceRequest(target, "/config/test", { method: "POST", body: changes })) as ProviderTest;
}
