import type { Config } from "../../store";
import { creatorOptions } from "./advancedTexts";
import { Field } from "./Section";
import type { AccountTools } from "./useAccountTools";

interface CreatorSectionProps {
  record: Config;
  tools: AccountTools;
  editField: <K extends keyof Config>(field: K, value: Config[K]) => void;
}

export function CreatorSection({ record, tools, editField }: CreatorSectionProps) {
  const chooseCreator = (id: string) => editField("creatorId", id);
  return (
    <>
      <Field label="creator id">
        <div className="row">
          <select
            className="field-input"
            value={record.creatorId}
            onChange={(e) => chooseCreator(e.target.value)}
          >
            {creatorOptions(tools.creators, record.creatorId).map((o) => (
              <option key={o.value} value={o.value}>
                {o.text}
              </option>
            ))}
          </select>
          <button type="button" className="small-button" onClick={() => void tools.fetchCreators(record, chooseCreator)}>
            fetch
          </button>
        </div>
      </Field>
      {tools.creatorError !== null && <p className="error-text">{tools.creatorError}</p>}
      <p className="note">
        provider and api keys are managed server-side via /config on the backend. desktop app v1 only forwards the active
        creator.
      </p>
    </>
  );
}
