import type { VoiceTemplate } from "../../service";

interface VoicePickerProps {
  templates: VoiceTemplate[];
  status: string | null;
  onPick: (template: VoiceTemplate) => void;
  /** A pick is being stored: the choices take no click. */
  busy: boolean;
}

export function VoicePicker({ templates, status, onPick, busy }: VoicePickerProps) {
  return (
    <div className="voice-picker">
      <p className="copy-line">pick a starter voice. you can customize traits and banned words later.</p>
      <div className="voice-grid" aria-busy={busy}>
        {templates.map((t) => (
          <button key={t.id} type="button" className="voice-choice" disabled={busy} onClick={() => onPick(t)}>
            <span className="voice-label">{t.label}</span>
            <span className="voice-niche caps">{t.niche}</span>
          </button>
        ))}
      </div>
      <p className="status-line">{status ?? ""}</p>
    </div>
  );
}
