import type { CreatorProfile, CreatorSave } from "../../service";

/** The five fields the editor lets the user change. */
export interface VoiceEdits {
  name: string;
  niche: string;
  voice_traits: string;
  banned_words: string;
  notes: string;
}

export function editsFromProfile(p: CreatorProfile): VoiceEdits {
  return {
    name: p.name ?? "",
    niche: p.niche ?? "",
    voice_traits: p.voice_traits ?? "",
    banned_words: p.banned_words ?? "",
    notes: p.notes ?? "",
  };
}

/** The body of a voice save: empty optional fields are left out so the service never stores "". */
export function voiceSaveBody(p: CreatorProfile, e: VoiceEdits): CreatorSave {
  const body: CreatorSave = { id: String(p.id), name: e.name || p.display_name || String(p.id) };
  for (const key of ["niche", "voice_traits", "banned_words", "notes"] as const) {
    if (e[key] !== "") body[key] = e[key];
  }
  body.auto_seed = false;
  return body;
}

export function calibrationLine(multiplier: unknown): string | null {
  if (typeof multiplier !== "number" || !Number.isFinite(multiplier)) return null;
  let meaning = " (baseline)";
  if (multiplier > 1) meaning = " (high approve rate, model auto-sends more)";
  if (multiplier < 1) meaning = " (low approve rate, model holds back)";
  return `calibration multiplier: ${multiplier.toFixed(2)}x${meaning}`;
}
