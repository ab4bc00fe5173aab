// Records of the reply-drafting service, as far as the front-end reads them. The service may send more.

/** The three fields of the configuration record that the client reads. */
export interface ServiceTarget {
  baseUrl: string;
  token: string;
  creatorId: string;
}

export interface HealthInfo {
  ts?: unknown;
  auth?: boolean;
  [field: string]: unknown;
}

export interface LoginAnswer {
  token?: string;
  [field: string]: unknown;
}

export interface RegisterAnswer {
  api_key?: string;
  [field: string]: unknown;
}

export interface CreatorSummary {
  id: string | number;
  display_name?: string;
  name?: string;
  [field: string]: unknown;
}

export interface CreatorProfile {
  id: string | number;
  name?: string;
  display_name?: string;
  niche?: string;
  voice_traits?: string;
  banned_words?: string;
  notes?: string;
  confidence_multiplier?: number;
  [field: string]: unknown;
}

/** What `saveCreator` sends: made from a template, or an existing profile saved from the settings screens. */
export interface CreatorSave {
  id: string;
  name?: string;
  niche?: string;
  voice_traits?: string;
  banned_words?: string;
  notes?: string;
  auto_seed?: boolean;
}

export interface VoiceTemplate {
  id: string;
  label: string;
  niche?: string;
  voice_traits?: string;
  banned_words?: string;
  notes?: string;
  [field: string]: unknown;
}

export interface CreatorStats {
  today?: number;
  last_7_days?: number;
  total?: number;
  fan_count?: number;
  approve_rate?: number;
  usable_rate?: number;
  [field: string]: unknown;
}

export interface PpvHint {
  recommended?: boolean;
  suggested_label?: string;
  reason?: string;
  fan_tier?: string;
  [field: string]: unknown;
}

/** Who wrote a draft: the operator's language model, or the service's offline composer. */
export type DraftSource = "model" | "offline";

export interface Variant {
  id: string;
  text: string;
  /** Absent when the service does not say (older services). */
  source?: DraftSource;
}

export interface SuggestionResult {
  suggestion_id: string;
  variants: Variant[];
  /** Passed through as it came; absent when the answer has none. */
  ppv?: PpvHint;
  /** The whole parsed answer (the panel reads `confidence` and `confidence_label`). */
  raw: unknown;
}

export type FeedbackAction = "approve" | "edit";

export interface FeedbackOptions {
  variantIdx?: number;
  chosenText?: string;
  editedText?: string;
}

export interface WinbackScanOptions {
  max?: number;
  cooldownDays?: number;
}

export interface Drip {
  id: string | number;
  fan_id?: string;
  display_name?: string;
  bucket?: string;
  dormancy_days?: number;
  spend_tier?: string;
  language?: string;
  variants?: string[];
  [field: string]: unknown;
}

/** The drafting provider as GET and POST /config answer it (operator only). */
export interface ProviderConfig {
  provider: {
    base_url: string;
    model: string;
    /** Masked by the service ("…" and the last four characters); null when none is set. */
    api_key: string | null;
    api_key_set: boolean;
    timeout_ms: number;
  };
  /** What drafts with these settings, in the service's words. */
  drafting?: string;
  /** "config" (saved through /config), "start-up" (the service's flags) or "none". */
  origin?: string;
  [field: string]: unknown;
}

/** Changes sent to /config and /config/test: a field left out keeps its value, null clears it. */
export interface ProviderChanges {
  base_url?: string;
  model?: string;
  api_key?: string | null;
  timeout_ms?: number;
}

/** One draft through the provider with the settings as given; nothing is saved. */
export interface ProviderTest {
  ok: boolean;
  /** How long the provider took, as the service measured it. */
  provider_ms?: number;
  reply?: string;
  error?: string;
  [field: string]: unknown;
}
