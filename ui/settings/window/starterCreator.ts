import type { CreatorSave, VoiceTemplate } from "../../service";

/** The first template that reads as a girlfriend-experience voice, else the first one. */
export function chooseStarterTemplate(templates: readonly VoiceTemplate[]): VoiceTemplate | undefined {
  const matches = (t: VoiceTemplate) =>
    String(t.id ?? "").toLowerCase().includes("gfe") || String(t.label ?? "").toLowerCase().includes("girlfriend");
  return templates.find(matches) ?? templates[0];
}

/** Template id, "_", and the time in base 36: unique per account without asking the service. */
export function creatorIdFor(templateId: string, nowMs: number): string {
  return `${templateId}_${Math.floor(nowMs).toString(36)}`;
}

export function profileFromTemplate(template: VoiceTemplate, nowMs: number): CreatorSave {
  return {
    id: creatorIdFor(String(template.id), nowMs),
    name: String(template.label),
    niche: template.niche,
    voice_traits: template.voice_traits,
    banned_words: template.banned_words,
    notes: template.notes,
  };
}
