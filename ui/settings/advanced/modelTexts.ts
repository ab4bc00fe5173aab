import type { ProviderChanges, ProviderConfig, ProviderTest } from "../../service";

/** OpenAI-compatible servers whose address a chatter should not have to look up. */
export const PROVIDER_PRESETS: readonly { label: string; url: string }[] = [
  { label: "OpenAI", url: "https://api.openai.com/v1" },
  { label: "OpenRouter", url: "https://openrouter.ai/api/v1" },
  { label: "Groq", url: "https://api.groq.com/openai/v1" },
  { label: "Mistral", url: "https://api.mistral.ai/v1" },
  { label: "Ollama on this computer", url: "http://127.0.0.1:11434/v1" },
  { label: "LM Studio on this computer", url: "http://127.0.0.1:1234/v1" },
  { label: "llama.cpp server on this computer", url: "http://127.0.0.1:8080/v1" },
  { label: "vLLM on this computer", url: "http://127.0.0.1:8000/v1" },
];

/** What the section's fields hold. The key is write-only: empty means "keep the one the service has". */
export interface ModelForm {
  baseUrl: string;
  model: string;
  apiKey: string;
  removeKey: boolean;
  timeoutMs: string;
}

export function formFrom(config: ProviderConfig): ModelForm {
  const p = config.provider;
  return { baseUrl: p.base_url, model: p.model, apiKey: "", removeKey: false, timeoutMs: String(p.timeout_ms) };
}

/** The body of /config and /config/test: a key only when one was typed or removed, a timeout only when it is a number. */
export function changesFrom(form: ModelForm): ProviderChanges {
  const timeout = Number.parseInt(form.timeoutMs, 10);
  return {
    base_url: form.baseUrl.trim(),
    model: form.model.trim(),
    api_key: form.apiKey !== "" ? form.apiKey : form.removeKey ? null : undefined,
    timeout_ms: Number.isFinite(timeout) ? timeout : undefined,
  };
}

/** The key field's placeholder: the key as the service shows it, masked, or what an empty field means. */
export function keyPlaceholder(config: ProviderConfig, removeKey: boolean): string {
  if (removeKey) return "removed on save";
  const masked = config.provider.api_key;
  return config.provider.api_key_set && masked ? `${masked} (type to replace)` : "none (local servers need none)";
}

export function testResultText(result: ProviderTest): string {
  const ms = typeof result.provider_ms === "number" ? result.provider_ms : null;
  if (result.ok === true) {
    return `ok — the model answered in ${ms ?? "?"} ms: “${result.reply ?? ""}”`;
  }
  return `failed — ${result.error ?? "no reason given"}${ms === null ? "" : ` (after ${ms} ms)`}`;
}

export function originText(config: ProviderConfig): string | null {
  if (config.origin === "start-up") {
    return "set when the service started (--provider-url); saving here replaces it";
  }
  return null;
}

export const OPERATOR_ONLY_TEXT =
  "the drafting model is set by the service's operator. to set it here, sign in as the operator: type the " +
  "service's operator password into \"password (legacy)\" above and press \"login\". the local service started " +
  "by make run keeps one in its data folder (~/.local/share/parleybird-service/operator-password).";
