import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { defaultConfig } from "../../store";
import { settingsTestEnv } from "../testing/testEnv";
import { ModelSection } from "./ModelSection";

const env = settingsTestEnv();

const record = (token = "pbo_operator_key") => ({ ...defaultConfig("http://127.0.0.1:8787"), baseUrl: env.stub.origin, token, creatorId: "c1" });

const config = (over: Record<string, unknown> = {}) => ({
  provider: { base_url: "", model: "", api_key: null, api_key_set: false, timeout_ms: 8000, ...over },
  drafting: "offline composer",
  origin: "none",
});

const field = (label: string) => screen.getByLabelText<HTMLInputElement>(label);
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

async function openAsOperator(answer = config()) {
  env.stub.on("GET", "/config", { body: answer });
  render(<ModelSection record={record()} />);
  return screen.findByLabelText("provider address");
}

describe("the drafting model section", () => {
  it("without an operator's key says how to sign in as the operator, showing the service's reason", async () => {
    env.stub.on("GET", "/config", { status: 403, body: { error: "operator only: log in with the operator password and use its token" } });
    render(<ModelSection record={record("pbk_chatter_key")} />);
    expect(await screen.findByText(/sign in as the operator/)).toBeTruthy();
    expect(screen.getByText("the service says: operator only: log in with the operator password and use its token")).toBeTruthy();
    expect(screen.queryByLabelText("provider address")).toBeNull();
    expect(env.stub.exchanges.map((e) => [e.method, e.path, e.authorization])).toEqual([["GET", "/config", "Bearer pbk_chatter_key"]]);
  });

  it("shows the saved settings with the key masked as the service returns it, never its value", async () => {
    await openAsOperator(
      config({ base_url: "https://api.openai.com/v1", model: "gpt-4o-mini", api_key: "…abcd", api_key_set: true, timeout_ms: 9000 }),
    );
    expect(field("provider address").value).toBe("https://api.openai.com/v1");
    expect(field("model").value).toBe("gpt-4o-mini");
    expect(field("timeout (ms)").value).toBe("9000");
    expect(field("api key").value).toBe("");
    expect(field("api key").type).toBe("password");
    expect(field("api key").placeholder).toBe("…abcd (type to replace)");
  });

  it("prefills the address from the choice list and contacts nothing until test or save", async () => {
    await openAsOperator();
    const preset = screen.getByRole("combobox", { name: "server" });
    fireEvent.change(preset, { target: { value: "http://127.0.0.1:11434/v1" } });
    expect(field("provider address").value).toBe("http://127.0.0.1:11434/v1");
    type("model", "llama3.1");
    type("api key", "sk-typed");
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(env.stub.exchanges.map((e) => e.path)).toEqual(["/config"]);
  });

  it("tests the settings as typed and shows the provider's answer time", async () => {
    env.stub.on("POST", "/config/test", { body: { ok: true, provider_ms: 812, reply: "good, tired! you?" } });
    await openAsOperator(config({ api_key: "…abcd", api_key_set: true }));
    expect(screen.getByRole("button", { name: "test" })).toHaveProperty("disabled", true);
    type("provider address", " https://openrouter.ai/api/v1 ");
    type("model", "meta-llama/llama-3.1-8b-instruct");
    click("test");
    await screen.findByText("ok — the model answered in 812 ms: “good, tired! you?”");
    // No key typed: the service keeps the one it has, and the app never had it.
    expect(env.stub.bodiesOf("POST", "/config/test")).toEqual([
      { base_url: "https://openrouter.ai/api/v1", model: "meta-llama/llama-3.1-8b-instruct", timeout_ms: 8000 },
    ]);
    expect(env.stub.bodiesOf("POST", "/config")).toEqual([]);
  });

  it.each([
    ["the provider's error as the service reports it", { status: 200, body: { ok: false, provider_ms: 31, error: "answered 401: bad key" } }, "failed — answered 401: bad key (after 31 ms)"],
    ["a refusal by the service", { status: 400, body: { error: "base_url must start with http:// or https:// and name a host" } }, "failed — base_url must start with http:// or https:// and name a host"],
  ])("shows a failed test with %s", async (_name, answer, text) => {
    env.stub.on("POST", "/config/test", answer);
    await openAsOperator(config({ base_url: "http://127.0.0.1:1234/v1", model: "m" }));
    click("test");
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("saves a typed key write-only, then shows it masked and empties the field", async () => {
    env.stub.on("POST", "/config", ({ body }) => ({
      body: config({ ...(body as object), api_key: "…9876", api_key_set: true }),
    }));
    await openAsOperator();
    type("provider address", "https://api.groq.com/openai/v1");
    type("model", "llama-3.1-8b-instant");
    type("api key", "gsk-secret-9876");
    type("timeout (ms)", "12000");
    click("save model");
    await screen.findByText("saved");
    expect(env.stub.bodiesOf("POST", "/config")).toEqual([
      { base_url: "https://api.groq.com/openai/v1", model: "llama-3.1-8b-instant", api_key: "gsk-secret-9876", timeout_ms: 12000 },
    ]);
    expect(field("api key").value).toBe("");
    expect(field("api key").placeholder).toBe("…9876 (type to replace)");
    expect(document.body.textContent).not.toContain("gsk-secret");
  });

  it("removes a saved key by sending null", async () => {
    env.stub.on("POST", "/config", { body: config({ base_url: "http://127.0.0.1:11434/v1", model: "m" }) });
    await openAsOperator(config({ base_url: "http://127.0.0.1:11434/v1", model: "m", api_key: "…abcd", api_key_set: true }));
    click("remove key");
    expect(field("api key").placeholder).toBe("removed on save");
    click("save model");
    await screen.findByText("saved");
    expect(env.stub.bodiesOf("POST", "/config")).toEqual([{ base_url: "http://127.0.0.1:11434/v1", model: "m", api_key: null, timeout_ms: 8000 }]);
    expect(screen.queryByRole("button", { name: "remove key" })).toBeNull();
  });

  it("says when the settings came from the service's start-up flags", async () => {
    await openAsOperator({ ...config({ base_url: "http://h/v1", model: "m" }), drafting: "provider, offline composer as fallback", origin: "start-up" });
    expect(screen.getByText("drafting: provider, offline composer as fallback")).toBeTruthy();
    expect(screen.getByText("set when the service started (--provider-url); saving here replaces it")).toBeTruthy();
  });
});
