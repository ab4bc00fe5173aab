import { useEffect, useRef, useState } from "react";
import { useBusyGuard } from "../../app/busyGuard";
import { errorText } from "../../native";
import { getProviderConfig, saveProviderConfig, testProviderConfig, type ProviderConfig } from "../../service";
import type { Config } from "../../store";
import {
  changesFrom,
  formFrom,
  keyPlaceholder,
  OPERATOR_ONLY_TEXT,
  originText,
  PROVIDER_PRESETS,
  testResultText,
  type ModelForm,
} from "./modelTexts";
import { Field } from "./Section";

const MODEL_SAVED_SHOWN_MS = 1600;
/** A new key (a login, or one typed in) asks the service again, once the typing pauses. */
const MODEL_LOAD_DELAY_MS = 250;

type Access = { kind: "loading" } | { kind: "operator"; config: ProviderConfig } | { kind: "denied"; message: string };

/**
 * The drafting model, kept by the service and editable with an operator's key. The app only
 * ever talks to the service: the provider is contacted by the service, on "test" and for drafts.
 */
export function ModelSection({ record }: { record: Config }) {
  const { baseUrl, token } = record;
  const [access, setAccess] = useState<Access>({ kind: "loading" });
  const [form, setForm] = useState<ModelForm | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const { busy, run } = useBusyGuard();
  const statusSerial = useRef(0);
  const clearTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(clearTimer.current), []);
  // The base URL as it stands when the key changes: typing a new address asks nothing.
  const baseUrlNow = useRef(baseUrl);
  useEffect(() => {
    baseUrlNow.current = baseUrl;
  }, [baseUrl]);

  useEffect(() => {
    let current = true;
    const timer = setTimeout(() => {
      getProviderConfig({ baseUrl: baseUrlNow.current, token, creatorId: "" }).then(
        (config) => {
          if (!current) return;
          setAccess({ kind: "operator", config });
          setForm(formFrom(config));
        },
        (error: unknown) => current && setAccess({ kind: "denied", message: errorText(error) }),
      );
    }, MODEL_LOAD_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [token]);

  if (access.kind === "loading") return <p className="status-line">asking the service…</p>;
  if (access.kind === "denied" || form === null) {
    return (
      <>
        <p className="note">{OPERATOR_ONLY_TEXT}</p>
        {access.kind === "denied" && <p className="status-line">{`the service says: ${access.message}`}</p>}
      </>
    );
  }

  const { config } = access;
  const edit = (changes: Partial<ModelForm>) => setForm({ ...form, ...changes });
  const show = (text: string | null) => {
    statusSerial.current += 1;
    clearTimeout(clearTimer.current);
    setStatus(text);
  };
  const target = { baseUrl, token, creatorId: "" };

  const test = () =>
    run(async () => {
      show("testing… the service asks the provider for one reply");
      try {
        show(testResultText(await testProviderConfig(target, changesFrom(form))));
      } catch (error) {
        show(`failed — ${errorText(error)}`);
      }
    });

  const save = () =>
    run(async () => {
      show("saving…");
      try {
        const saved = await saveProviderConfig(target, changesFrom(form));
        setAccess({ kind: "operator", config: saved });
        setForm(formFrom(saved));
        show("saved");
        const serial = statusSerial.current;
        clearTimer.current = setTimeout(() => statusSerial.current === serial && setStatus(null), MODEL_SAVED_SHOWN_MS);
      } catch (error) {
        show(`failed — ${errorText(error)}`);
      }
    });

  const origin = originText(config);
  return (
    <>
      {config.drafting !== undefined && <p className="note">{`drafting: ${config.drafting}`}</p>}
      {origin !== null && <p className="note">{origin}</p>}
      <Field label="server">
        <select
          className="field-input"
          aria-label="server"
          value=""
          onChange={(e) => e.target.value !== "" && edit({ baseUrl: e.target.value })}
        >
          <option value="">choose one to fill in its address…</option>
          {PROVIDER_PRESETS.map((p) => (
            <option key={p.url} value={p.url}>
              {`${p.label} — ${p.url}`}
            </option>
          ))}
        </select>
      </Field>
      <Field label="provider address">
        <input
          className="field-input"
          spellCheck={false}
          placeholder="https://api.openai.com/v1"
          value={form.baseUrl}
          onChange={(e) => edit({ baseUrl: e.target.value })}
        />
      </Field>
      <Field label="model">
        <input
          className="field-input"
          spellCheck={false}
          placeholder="e.g. gpt-4o-mini, llama3.1"
          value={form.model}
          onChange={(e) => edit({ model: e.target.value })}
        />
      </Field>
      <Field label="api key">
        <input
          className="field-input"
          type="password"
          autoComplete="off"
          spellCheck={false}
          placeholder={keyPlaceholder(config, form.removeKey)}
          value={form.apiKey}
          onChange={(e) => edit({ apiKey: e.target.value, removeKey: false })}
        />
      </Field>
      {config.provider.api_key_set && !form.removeKey && (
        <div className="row">
          <button type="button" className="small-button" onClick={() => edit({ apiKey: "", removeKey: true })}>
            remove key
          </button>
        </div>
      )}
      <Field label="timeout (ms)">
        <input
          className="field-input"
          type="number"
          min={100}
          max={120000}
          step={500}
          value={form.timeoutMs}
          onChange={(e) => edit({ timeoutMs: e.target.value })}
        />
      </Field>
      <div className="row spread">
        <span className="status-line model-status">
          {status ?? "test drafts one reply through the provider; save makes the service draft with it"}
        </span>
        <span className="row">
          <button
            type="button"
            className="small-button"
            disabled={busy || form.baseUrl.trim() === "" || form.model.trim() === ""}
            onClick={() => void test()}
          >
            test
          </button>
          <button type="button" className="small-button" disabled={busy} onClick={() => void save()}>
            save model
          </button>
        </span>
      </div>
    </>
  );
}
