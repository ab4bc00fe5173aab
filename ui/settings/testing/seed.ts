import type { FakeNative } from "../../native";
import { defaultConfig, type Config } from "../../store";

/** Puts a stored record (secrets in the credential store, as a save would) and the first-run flag into a fake. */
export function seedStore(fake: FakeNative, record: Partial<Config>, onboarded: boolean) {
  const { token = "", password = "", ...rest } = { ...defaultConfig("http://127.0.0.1:8787"), ...record };
  fake.backing.store.set("config", rest);
  if (token !== "") fake.backing.credentials.set("apiKey", token);
  if (password !== "") fake.backing.credentials.set("password", password);
  if (onboarded) fake.backing.store.set("first_run_onboarding_done", true);
}

/** The record as the fake store holds it now, secrets joined back in. */
export function storedRecord(fake: FakeNative): Record<string, unknown> {
  return {
    ...(fake.backing.store.get("config") as Record<string, unknown>),
    token: fake.backing.credentials.get("apiKey"),
  };
}
