import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { installFake } from "../../native";
import SettingsApp from "../SettingsApp";
import { seedStore, storedRecord } from "../testing/seed";
import { settingsTestEnv } from "../testing/testEnv";

const env = settingsTestEnv();

const template = (id: string, label: string) => ({ id, label, niche: `${label} niche`, voice_traits: "warm", banned_words: "x", notes: "n" });

function gate() {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { open, opened };
}

const stepTag = (title: string) => within(screen.getByRole("region", { name: title })).getByText(/./, { selector: ".step-tag" });

describe("first run", () => {
  it("creates the account and a starter creator without asking, keeping the key out of the settings file", async () => {
    seedStore(env.fake, { baseUrl: env.stub.origin }, false);
    const registered = gate();
    env.stub.on("POST", "/register", async () => {
      await registered.opened;
      return { body: { api_key: "pb_key_0123456789" } };
    });
    env.stub.on("GET", "/templates", { body: [template("a", "Flirty"), template("vip_GFE", "VIP"), template("x", "Alt")] });
    env.stub.on("POST", "/creators", { body: { ok: true } });
    const before = Date.now();

    render(<SettingsApp />);
    expect(await screen.findByText("parleybird setup")).toBeTruthy();
    await vi.waitFor(() => expect(stepTag("Test reply").textContent).toBe("setting up account"));
    expect(screen.getByRole("button", { name: "test reply" })).toHaveProperty("disabled", true);

    registered.open();
    await vi.waitFor(() => expect(stepTag("Test reply").textContent).toBe("ready"));
    expect(screen.getByRole("button", { name: "test reply" })).toHaveProperty("disabled", false);

    expect(env.stub.bodiesOf("POST", "/register")).toEqual([{ name: null }]);
    const [saved] = env.stub.bodiesOf("POST", "/creators") as Record<string, unknown>[];
    const suffix = String(saved?.id).replace(/^vip_GFE_/, "");
    expect(parseInt(suffix, 36)).toBeGreaterThanOrEqual(before);
    expect(parseInt(suffix, 36)).toBeLessThanOrEqual(Date.now());
    expect(saved).toMatchObject({ name: "VIP", niche: "VIP niche", voice_traits: "warm", banned_words: "x", notes: "n" });

    expect(storedRecord(env.fake)).toMatchObject({ baseUrl: env.stub.origin, creatorId: saved?.id, token: "pb_key_0123456789" });
    expect(env.fake.backing.file).not.toContain("pb_key_0123456789");
    expect(JSON.parse(env.fake.backing.file ?? "{}").config).not.toHaveProperty("token");
  });

  it("on a fresh install registers at the build's service origin and stores that address with the key", async () => {
    env.fake = installFake({ label: "settings", serviceOrigin: env.stub.origin });
    env.stub.on("POST", "/register", { body: { api_key: "pb_key_0123456789" } });
    env.stub.on("GET", "/templates", { body: [] });
    render(<SettingsApp />);
    await vi.waitFor(() => expect(storedRecord(env.fake).token).toBe("pb_key_0123456789"));
    expect(storedRecord(env.fake).baseUrl).toBe(env.stub.origin);
    expect(env.stub.bodiesOf("POST", "/register")).toHaveLength(1);
  });

  it("keeps the account without a creator when the service offers no templates", async () => {
    seedStore(env.fake, { baseUrl: env.stub.origin }, false);
    env.stub.on("POST", "/register", { body: { api_key: "pb_key_0123456789" } });
    env.stub.on("GET", "/templates", { body: [] });

    render(<SettingsApp />);
    await vi.waitFor(() => expect(storedRecord(env.fake).token).toBe("pb_key_0123456789"));
    expect(storedRecord(env.fake).creatorId).toBe("");
    expect(env.stub.bodiesOf("POST", "/creators")).toEqual([]);
    expect(screen.getByRole("button", { name: "test reply" })).toHaveProperty("disabled", true);
  });

  it.each([
    ["a service error", () => env.stub.on("POST", "/register", { status: 403, body: { error: "registration closed" } }), "auto-setup failed — registration closed"],
    ["an answer without a key", () => env.stub.on("POST", "/register", { body: {} }), "auto-setup failed — the service answered /register without an api_key"],
    [
      "a credential store that refuses the key",
      () => {
        env.stub.on("POST", "/register", { body: { api_key: "pb_key_0123456789" } });
        env.stub.on("GET", "/templates", { body: [] });
        env.fake.on("credentials.set", () => Promise.reject(new Error("no Secret Service")));
      },
      "auto-setup failed — no Secret Service",
    ],
  ])("reports %s, stores nothing and keeps the test disabled", async (_name, arrange, status) => {
    seedStore(env.fake, { baseUrl: env.stub.origin }, false);
    arrange();

    render(<SettingsApp />);
    await vi.waitFor(() => expect(stepTag("Test reply").textContent).toBe(status));
    expect(env.fake.backing.file).toBeNull();
    expect(screen.getByRole("button", { name: "test reply" })).toHaveProperty("disabled", true);
  });

  it("drops the bootstrap's results when the user types a key meanwhile", async () => {
    seedStore(env.fake, { baseUrl: env.stub.origin }, true);
    const registered = gate();
    env.stub.on("POST", "/register", async () => {
      await registered.opened;
      return { body: { api_key: "pb_key_from_service" } };
    });

    render(<SettingsApp />);
    expect(await screen.findByText("setting you up...")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "show advanced" }));
    fireEvent.change(screen.getByPlaceholderText("paste an existing api key to migrate"), {
      target: { value: "pb_typed_by_user" },
    });
    registered.open();

    expect(screen.getByText("pb_typed…user")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "← back" }));
    expect(await screen.findByRole("button", { name: "Reply now" })).toBeTruthy();
    expect(env.stub.exchanges.map((e) => e.path)).toEqual(["/register"]);
    expect(env.fake.backing.file).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "show advanced" }));
    expect(screen.getByText("pb_typed…user")).toBeTruthy();
    expect(screen.getByText("POST /login then store the bearer token")).toBeTruthy();
  });
});

describe("a failed start-up read", () => {
  it.each<[string, "store.load" | "credentials.get", string]>([
    ["an unreadable settings file", "store.load", "settings file settings.json is not valid JSON: garbage at offset 3"],
    ["a locked credential store", "credentials.get", "could not read the apiKey credential in the system credential store: locked"],
  ])("from %s is shown with a retry and never makes an account", async (_name, facility, message) => {
    seedStore(env.fake, { baseUrl: env.stub.origin, token: "pb_key_0123456789", creatorId: "gfe_1" }, true);
    env.stub.on("POST", "/register", { body: { api_key: "pb_unwanted_0000" } });
    env.fake.on(facility, () => {
      throw new Error(message);
    });
    render(<SettingsApp />);
    expect((await screen.findByRole("alert")).textContent).toBe(message);
    expect(screen.queryByText("parleybird setup")).toBeNull();

    // The read works again: the retry reads it and the window goes on with the stored account.
    env.fake.on(facility, facility === "store.load" ? () => null : ({ entry }) => env.fake.backing.credentials.get(entry) ?? null);
    fireEvent.click(screen.getByRole("button", { name: "retry" }));
    expect(await screen.findByRole("button", { name: "Reply now" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(env.stub.bodiesOf("POST", "/register")).toEqual([]);
    expect(env.fake.backing.credentials.get("apiKey")).toBe("pb_key_0123456789");
  });
});

describe("the Accessibility watch", () => {
  it("checks every 2 s until granted, then stops", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout"] });
    seedStore(env.fake, { baseUrl: env.stub.origin, token: "pb_key_0123456789", creatorId: "c1" }, true);
    let granted = false;
    env.fake.on("check_accessibility", () => granted);

    render(<SettingsApp />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("Accessibility access is needed to read Infloww.")).toBeTruthy();
    expect(screen.getByText("needs grant")).toBeTruthy();

    await act(() => vi.advanceTimersByTimeAsync(4000));
    const whileDenied = env.fake.callsOf("check_accessibility").length;
    expect(whileDenied).toBeGreaterThanOrEqual(3);

    granted = true;
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.queryByText("Accessibility access is needed to read Infloww.")).toBeNull();
    expect(screen.getByText("✓")).toBeTruthy();

    const afterGrant = env.fake.callsOf("check_accessibility").length;
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(env.fake.callsOf("check_accessibility").length).toBe(afterGrant);
  });

  it("shows neither banner nor verdict while the first answer is out", async () => {
    seedStore(env.fake, { baseUrl: env.stub.origin, token: "pb_key_0123456789", creatorId: "c1" }, true);
    env.fake.on("check_accessibility", () => new Promise<boolean>(() => undefined));
    render(<SettingsApp />);
    expect(await screen.findByText("checking…")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
