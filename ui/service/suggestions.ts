import { isObject } from "./json";
import type { PpvHint, SuggestionResult, Variant } from "./types";

const present = (value: unknown) => value !== undefined && value !== null;
const asText = (value: unknown) => (typeof value === "string" ? value : JSON.stringify(value));

function variantFromElement(element: unknown, madeUpId: string): Variant {
  if (!isObject(element)) return { id: madeUpId, text: present(element) ? asText(element) : "" };
  const variant: Variant = {
    id: present(element.id) ? asText(element.id) : madeUpId,
    text: present(element.text) ? asText(element.text) : "",
  };
  if (element.source === "model" || element.source === "offline") variant.source = element.source;
  return variant;
}

/** Turns any /suggest answer into a SuggestionResult: `variants` (texts or objects), else `suggestions`, else none. */
export function normaliseSuggestion(raw: unknown): SuggestionResult {
  const answer = isObject(raw) ? raw : {};
  const suggestionId = present(answer.suggestion_id) ? asText(answer.suggestion_id) : "";
  // Made-up ids only tell the variants of one result apart; "s" stands in for a missing suggestion id.
  const idPrefix = suggestionId === "" ? "s" : suggestionId;
  let variants: Variant[] = [];
  if (Array.isArray(answer.variants)) {
    variants = answer.variants.map((element: unknown, i) => variantFromElement(element, `${idPrefix}-${i}`));
  } else if (Array.isArray(answer.suggestions)) {
    variants = answer.suggestions.map((element: unknown, i) => variantFromElement(element, `${idPrefix}-${i}`));
  }
  const result: SuggestionResult = { suggestion_id: suggestionId, variants, raw };
  if (answer.ppv !== undefined) result.ppv = answer.ppv as PpvHint;
  return result;
}
