// @vitest-environment node
import { beforeEach, describe, expect, it } from "vitest";
import { appInfoFor, createFakeBacking, credentialsFor, FakeNative, kvStoreFor, type FakeBacking } from "../native";
import type { Config } from "./config";
import { createConfigStore } from "./configStore";

const ORIGIN = "https://drafts.example.test";

// One fake per window over one shared backing, as the native process holds one store for both windows.
function openWindow(backing: FakeBacking, label = "panel") {
  const native = new FakeNative({ label, backing, serviceOrigin: ORIGIN });
  const link = () => native;
  const facilities = { kvStore: kvStoreFor(link), credentials: credentialsFor(link), appInfo: appInfoFor(link) };
  return { native, store: createConfigStore(facilities) };
}

const DEFAULTS: Config = {
  baseUrl: ORIGIN,
  token: "",
  creatorId: "",
  password: "",
  automationLevel: 0,
  autoSend: false,
};

let backing: FakeBacking;
beforeEach(() => {
  backing = createFakeBacking();
});

const savedFile = () => (backing.file === null ? null : (JSON.parse(backing.file) as Record<string, unknown>));

describe("loadConfig", () => {
  it("gives exactly the defaults, in field order, on a fresh install and writes nothing", async () => {
    const { store } = openWindow(backing);
    const record = await store.loadConfig();
    // The default address is the one the native build was configured with.
    expect(record).toEqual(DEFAULTS);
    expect(Object.keys(record)).toEqual(Object.keys(DEFAULTS));
    await expect(store.isOnboardingDone()).resolves.toBe(false);
    expect(backing.file).toBeNull();
  });

  it.each<[string, unknown, [string, string][], Partial<Config>]>([
    ["stored fields win, empty baseUrl included", { baseUrl: "", creatorId: "7", autoSend: true }, [], { baseUrl: "", creatorId: "7", autoSend: true }],
    ["extra members are kept", { newer: { a: 1 } }, [], { newer: { a: 1 } }],
    ["secrets come from the credential store", { creatorId: "c" }, [["apiKey", "k"], ["password", "p"]], { creatorId: "c", token: "k", password: "p" }],
    ["an old file's token is used when no entry exists", { token: "old" }, [], { token: "old" }],
    ["a credential entry beats an old file's token, even empty", { token: "old", password: "oldpw" }, [["apiKey", ""]], { token: "", password: "oldpw" }],
    ["a config that is not an object counts as empty", "garbage", [], {}],
    // A field of the wrong type counts as absent; null would otherwise go out as "Bearer null".
    ["an old file's null token counts as absent", { token: null, creatorId: 7 }, [], {}],
    ["a baseUrl that is not text counts as absent", { baseUrl: ["x"], autoSend: "yes" }, [], {}],
    ["a level that is not a finite number counts as absent", { automationLevel: "40" }, [], {}],
    ["extra members keep any type", { extra: null }, [], { extra: null }],
  ])("%s", async (_name, stored, secrets, expected) => {
    backing.store.set("config", stored);
    for (const [entry, secret] of secrets) backing.credentials.set(entry as "apiKey" | "password", secret);
    const { store } = openWindow(backing);
    expect(await store.loadConfig()).toEqual({ ...DEFAULTS, ...expected });
  });

  it("shares one store open between operations started together", async () => {
    const { native, store } = openWindow(backing);
    await Promise.all([store.loadConfig(), store.isOnboardingDone(), store.loadConfig()]);
    await store.saveConfigChanges(DEFAULTS, { ...DEFAULTS, creatorId: "c" });
    expect(native.callsOf("store.load")).toHaveLength(1);
  });

  it("fails with the store's error and tries to open again at the next operation", async () => {
    const { native, store } = openWindow(backing);
    native.on("store.load", () => {
      throw new Error("settings.json is corrupt: unexpected token at 1:1");
    });
    await expect(store.loadConfig()).rejects.toThrow("settings.json is corrupt: unexpected token at 1:1");
    native.on("store.load", () => null);
    await expect(store.loadConfig()).resolves.toEqual(DEFAULTS);
    expect(native.callsOf("store.load")).toHaveLength(2);
  });
});

describe("saveConfigChanges", () => {
  it("writes the changed fields to the file, secrets only to the credential store", async () => {
    const { store } = openWindow(backing);
    const base = await store.loadConfig();
    const record = { ...base, token: "k1", password: "pw", creatorId: "c9", extra: [1] };
    await expect(store.saveConfigChanges(base, record)).resolves.toEqual(record);
    expect(savedFile()).toEqual({ config: { creatorId: "c9", extra: [1] } });
    expect(backing.credentials.get("apiKey")).toBe("k1");
    expect(backing.credentials.get("password")).toBe("pw");
    await expect(store.loadConfig()).resolves.toEqual(record);
  });

  it("moves an old file's secrets to the credential store at the first save", async () => {
    backing.store.set("config", { token: "old-key", creatorId: "c" });
    const { store } = openWindow(backing);
    const record = await store.loadConfig();
    expect(record).toEqual({ ...DEFAULTS, token: "old-key", creatorId: "c" });
    await store.saveConfigChanges(record, { ...record, automationLevel: 10 });
    expect(savedFile()?.config).toEqual({ creatorId: "c", automationLevel: 10 });
    expect(backing.credentials.get("apiKey")).toBe("old-key");
    expect(backing.credentials.get("password")).toBe("");
    expect(backing.credentials.has("previousApiKey")).toBe(false);
  });

  it.each<[string, string, string, string | undefined]>([
    ["a new key keeps the replaced one", "old", "new", "old"],
    ["an emptied key keeps the replaced one", "old", "", "old"],
    ["a first key replaces nothing", "", "new", undefined],
  ])("%s", async (_name, before, after, previous) => {
    backing.credentials.set("apiKey", before);
    const { store } = openWindow(backing);
    const base = await store.loadConfig();
    await store.saveConfigChanges(base, { ...base, token: after });
    expect(backing.credentials.get("apiKey")).toBe(after);
    expect(backing.credentials.get("previousApiKey")).toBe(previous);
    await expect(store.previousApiKey()).resolves.toBe(previous ?? null);
  });

  it("writes nothing when the store cannot be opened", async () => {
    const { native, store } = openWindow(backing);
    native.on("store.load", () => {
      throw new Error("no data folder");
    });
    await expect(store.saveConfigChanges(DEFAULTS, { ...DEFAULTS, token: "k" })).rejects.toThrow("no data folder");
    expect(backing.credentials.size).toBe(0);
    expect(backing.store.size).toBe(0);
  });

  it("leaves the file untouched when the credential store refuses", async () => {
    const { native, store } = openWindow(backing);
    native.on("credentials.set", () => {
      throw new Error("no credential store available");
    });
    await expect(store.saveConfigChanges(DEFAULTS, { ...DEFAULTS, creatorId: "x" })).rejects.toThrow(
      "no credential store available",
    );
    expect(backing.file).toBeNull();
  });
});

describe("saveConfigChanges between two windows", () => {
  it("never sets back a field another window saved after this one read the record", async () => {
    const settings = openWindow(backing, "settings").store;
    const panel = openWindow(backing, "panel").store;

    const base = await settings.loadConfig();
    // The panel switches the creator while the settings window holds its copy.
    const panelBase = await panel.loadConfig();
    await panel.saveConfigChanges(panelBase, { ...panelBase, creatorId: "from-panel", autoSend: true });
    // The user edits other fields in the settings window and stores its whole copy.
    const edited = { ...base, baseUrl: "http://localhost:8787", automationLevel: 40, token: "typed-key" };
    const stored = await settings.saveConfigChanges(base, edited);

    const expected = {
      ...DEFAULTS,
      baseUrl: "http://localhost:8787",
      token: "typed-key",
      creatorId: "from-panel",
      automationLevel: 40,
      autoSend: true,
    };
    expect(stored).toEqual(expected);
    await expect(panel.loadConfig()).resolves.toEqual(expected);
  });

  it("keeps both windows' fields when their saves run at the same time", async () => {
    const settings = openWindow(backing, "settings").store;
    const panel = openWindow(backing, "panel").store;
    const base = await settings.loadConfig();
    await Promise.all([
      settings.saveConfigChanges(base, { ...base, baseUrl: "http://localhost:8787", automationLevel: 40 }),
      panel.saveConfigChanges(base, { ...base, creatorId: "from-panel" }),
    ]);
    expect(savedFile()?.config).toEqual({ baseUrl: "http://localhost:8787", automationLevel: 40, creatorId: "from-panel" });
  });

  it("writes a field the user did change even when another window changed it too", async () => {
    const settings = openWindow(backing, "settings").store;
    const panel = openWindow(backing, "panel").store;
    const base = await settings.loadConfig();
    await panel.saveConfigChanges(base, { ...base, creatorId: "from-panel" });
    await settings.saveConfigChanges(base, { ...base, creatorId: "from-settings" });
    expect((await panel.loadConfig()).creatorId).toBe("from-settings");
  });
});

describe("first-run flag", () => {
  it.each<[unknown, boolean]>([
    [true, true],
    [1, true],
    ["yes", true],
    [false, false],
    [0, false],
    ["", false],
    [null, false],
  ])("stored %j counts as done: %j", async (stored, done) => {
    backing.store.set("first_run_onboarding_done", stored);
    await expect(openWindow(backing).store.isOnboardingDone()).resolves.toBe(done);
  });

  it("setOnboardingDone stores true and saves the file", async () => {
    const { store } = openWindow(backing);
    await store.setOnboardingDone();
    expect(savedFile()).toEqual({ first_run_onboarding_done: true });
    await expect(store.isOnboardingDone()).resolves.toBe(true);
  });
});
