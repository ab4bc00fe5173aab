import { useEffect, useRef, useState } from "react";
import { useBusyGuard } from "../../app/busyGuard";
import { errorText } from "../../native";
import { getCreator, saveCreator, type CreatorProfile } from "../../service";
import type { Config } from "../../store";
import { calibrationLine, editsFromProfile, voiceSaveBody, type VoiceEdits } from "./voiceProfile";

export const VOICE_SAVED_SHOWN_MS = 1800;

// What the last load left: the profile with the user's edits, or why it could not be read.
type Loaded =
  | { key: string; kind: "profile"; profile: CreatorProfile; edits: VoiceEdits }
  | { key: string; kind: "notFound" }
  | { key: string; kind: "error"; message: string };

const fields: { field: keyof VoiceEdits; label: string; rows?: number; placeholder?: string }[] = [
  { field: "name", label: "display name" },
  { field: "niche", label: "niche", placeholder: "e.g. GFE, fitness, alt" },
  {
    field: "voice_traits",
    label: "voice traits",
    rows: 4,
    placeholder: "lowercase, warm, calls him babe, 8-18 words, asks about his day...",
  },
  { field: "banned_words", label: "banned words", placeholder: "comma separated" },
  {
    field: "notes",
    label: "strategy notes",
    rows: 3,
    placeholder: "e.g. never PPV first 4 messages, always ask 1 question back",
  },
];

/** The active creator's voice profile, loaded from the service and saved back to it. */
export function VoiceEditor({ record }: { record: Config }) {
  const { creatorId, token } = record;
  const key = `${creatorId}\n${token}`;
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [attempt, setAttempt] = useState(0);
  const { busy: saving, run } = useBusyGuard();
  const [saved, setSaved] = useState(false);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const current = useRef(record);
  useEffect(() => {
    current.current = record;
  });

  useEffect(() => {
    if (creatorId === "" || token === "") return;
    let gone = false;
    getCreator(current.current, creatorId).then(
      (profile) => {
        if (gone) return;
        const found = profile !== null && typeof profile === "object";
        setLoaded(found ? { key, kind: "profile", profile, edits: editsFromProfile(profile) } : { key, kind: "notFound" });
      },
      (failure: unknown) => !gone && setLoaded({ key, kind: "error", message: errorText(failure) }),
    );
    return () => {
      gone = true;
    };
  }, [creatorId, token, key, attempt]);

  useEffect(() => () => clearTimeout(savedTimer.current), []);

  if (creatorId === "") return <p className="view-note">pick a creator first</p>;
  // Without a key nothing is requested and the editor keeps what it showed.
  const loading = token !== "" && loaded?.key !== key;
  if (loading) return <p className="view-loading">loading...</p>;
  if (loaded?.kind === "error") {
    const retry = () => {
      setLoaded(null);
      setAttempt((n) => n + 1);
    };
    return (
      <div className="row spread">
        <p className="error-text" role="alert">{`failed — ${loaded.message}`}</p>
        <button type="button" className="small-button" onClick={retry}>
          retry
        </button>
      </div>
    );
  }
  if (loaded?.kind !== "profile") return <p className="view-note">not found</p>;

  const { profile, edits } = loaded;
  const setField = (field: keyof VoiceEdits, value: string) =>
    setLoaded({ ...loaded, edits: { ...edits, [field]: value } });

  const save = async () => {
    setSaveFailure(null);
    try {
      await saveCreator(current.current, voiceSaveBody(profile, edits));
      clearTimeout(savedTimer.current);
      setSaved(true);
      savedTimer.current = setTimeout(() => setSaved(false), VOICE_SAVED_SHOWN_MS);
    } catch (failure) {
      // The edits stay in the form, so the user can save them again.
      setSaveFailure(errorText(failure));
    }
  };

  const calibration = calibrationLine(profile.confidence_multiplier);
  return (
    <div className="voice-editor">
      {fields.map(({ field, label, rows, placeholder }) => (
        <label key={field} className="field">
          <span className="field-label caps">{label}</span>
          {rows ? (
            <textarea
              className="field-input"
              rows={rows}
              placeholder={placeholder}
              value={edits[field]}
              onChange={(e) => setField(field, e.target.value)}
            />
          ) : (
            <input
              className="field-input"
              placeholder={placeholder}
              value={edits[field]}
              onChange={(e) => setField(field, e.target.value)}
            />
          )}
        </label>
      ))}
      {calibration !== null && <p className="calibration-line">{calibration}</p>}
      <div className="save-row">
        {saveFailure !== null && <span className="error-text">{`failed — ${saveFailure}`}</span>}
        {saved && <span className="saved-tag caps">saved</span>}
        <button
          type="button"
          className="primary-button"
          disabled={saving}
          aria-busy={saving}
          onClick={() => void run(save)}
        >
          {saving ? "..." : "save"}
        </button>
      </div>
    </div>
  );
}
