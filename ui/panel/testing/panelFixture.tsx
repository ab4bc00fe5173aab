import { cleanup, render } from "@testing-library/react";
import { installFake, type FakeNative } from "../../native";
import { defaultConfig, type Config } from "../../store";
import PanelApp from "../PanelApp";
import { startServiceStub, type ServiceStub } from "./serviceStub";

export const THREE_DRAFTS = {
  suggestion_id: "sug-1",
  variants: ["hey you 💜", "missed you\nso much", "tell me more"],
  confidence: 0.834,
  confidence_label: "safe",
};

/** Writes the record the way the settings window stores it: secrets in the credential store. */
export function storeConfig(native: FakeNative, patch: Partial<Config>): void {
  const current = (native.backing.store.get("config") as Partial<Config> | undefined) ?? {};
  const { token, password, ...rest } = { ...defaultConfig("http://127.0.0.1:8787"), ...current, ...patch };
  native.backing.store.set("config", rest);
  native.backing.credentials.set("apiKey", token);
  native.backing.credentials.set("password", password);
}

export interface PanelFixture {
  service: ServiceStub;
  native: FakeNative;
  close(): Promise<void>;
}

/** A panel page over the fake bridge, with a drafting service on loopback and a stored record. */
export async function openPanelPage(
  patch: Partial<Config> = {},
  beforeLoad: (native: FakeNative) => void = () => undefined,
): Promise<PanelFixture> {
  const service = await startServiceStub();
  service.answer("GET /creators", { body: [{ id: 7, display_name: "Mia" }, { id: "zoe", name: "Zoe" }] });
  service.answer("POST /suggest", { body: THREE_DRAFTS });
  service.answer("POST /feedback", { body: { ok: true } });
  const native = installFake({ label: "panel" });
  storeConfig(native, { baseUrl: service.baseUrl, token: "key-1", creatorId: "7", ...patch });
  beforeLoad(native);
  render(<PanelApp />);
  return {
    service,
    native,
    close: async () => {
      cleanup();
      await service.close();
    },
  };
}

/** The names of the bridge calls made so far, in order, limited to `names`. */
export function callOrder(native: FakeNative, names: readonly string[]): string[] {
  return native.calls.map((c) => c.name).filter((name) => names.includes(name));
}
