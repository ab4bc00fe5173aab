import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Config } from "../../store";
import SettingsApp from "../SettingsApp";
import { seedStore, storedRecord } from "../testing/seed";
import { doubleClick, settingsTestEnv } from "../testing/testEnv";

const env = settingsTestEnv();

async function openAdvanced(record: Partial<Config>) {
  seedStore(env.fake, { baseUrl: env.stub.origin, ...record }, true);
  render(<SettingsApp />);
  await vi.waitFor(() => expect(env.fake.callsOf("store.get").length).toBeGreaterThan(0));
  fireEvent.click(await screen.findByRole("button", { name: "show advanced" }));
  return screen.findByText("advanced");
}

const section = (heading: string) => within(screen.getByRole("region", { name: heading }));
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const signedIn = { token: "pb_key_0123456789", creatorId: "gfe_1" };

describe("the edit model", () => {
  it("pings an edited base URL before it is saved, and stores it only on save", async () => {
    env.stub.on("GET", "/v2/health", { body: { ts: 1, auth: true } });
    await openAdvanced(signedIn);
    expect(section("backend").getByText("health: unchecked")).toBeTruthy();

    fireEvent.change(section("backend").getByRole("textbox"), { target: { value: `${env.stub.origin}/v2/` } });
    click("ping /health");
    expect(await section("backend").findByText("health: ok — auth on")).toBeTruthy();
    // The drafting model section asks for /config on its own; only the pings count here.
    expect(env.stub.exchanges.filter((e) => e.path.endsWith("/health")).map((e) => e.path)).toEqual(["/v2/health"]);
    expect(storedRecord(env.fake).baseUrl).toBe(env.stub.origin);
    expect(screen.queryByText("saved")).toBeNull();

    click("save");
    expect(await screen.findByText("saved")).toBeTruthy();
    expect(storedRecord(env.fake).baseUrl).toBe(`${env.stub.origin}/v2/`);
  });

  it("keeps a field the panel stored meanwhile when saving other edits", async () => {
    await openAdvanced(signedIn);
    seedStore(env.fake, { baseUrl: env.stub.origin, ...signedIn, creatorId: "chosen_in_panel" }, true);
    fireEvent.change(section("backend").getByRole("textbox"), { target: { value: `${env.stub.origin}/v3` } });
    click("save");
    await screen.findByText("saved");
    expect(storedRecord(env.fake)).toMatchObject({ baseUrl: `${env.stub.origin}/v3`, creatorId: "chosen_in_panel" });
  });

  it.each([
    ["a status line", { status: 503, body: "" }, "health: down — 503 Service Unavailable"],
    ["the service's error", { status: 500, body: { error: "db locked" } }, "health: down — db locked"],
  ])("shows a failed ping with %s", async (_name, answer, text) => {
    env.stub.on("GET", "/health", answer);
    await openAdvanced(signedIn);
    click("ping /health");
    expect(await section("backend").findByText(text)).toBeTruthy();
  });
});

describe("login", () => {
  it("is disabled without a password; stores the edited base URL with the new token", async () => {
    env.stub.on("POST", "/v2/login", { body: { token: "pb_from_login_9999" } });
    env.stub.on("POST", "/register", { status: 403, body: { error: "closed" } });
    await openAdvanced({ token: "", creatorId: "gfe_1" });
    await section("account").findByText("auto-setup failed — closed");
    expect(section("account").getByRole("button", { name: "login" })).toHaveProperty("disabled", true);

    fireEvent.change(section("backend").getByRole("textbox"), { target: { value: `${env.stub.origin}/v2` } });
    fireEvent.change(screen.getByPlaceholderText("only needed for self-hosted backends"), { target: { value: "hunter2" } });
    click("login");

    expect(await screen.findByText("token saved")).toBeTruthy();
    expect(env.stub.bodiesOf("POST", "/v2/login")).toEqual([{ password: "hunter2" }]);
    expect(storedRecord(env.fake)).toMatchObject({ baseUrl: `${env.stub.origin}/v2`, token: "pb_from_login_9999" });
    expect(env.fake.backing.credentials.get("password")).toBe("hunter2");
    expect(env.fake.backing.file).not.toContain("hunter2");
    expect(section("account").getByText("pb_from_…9999")).toBeTruthy();
  });

  it("takes only the token from an answer that arrives while the user types", async () => {
    let answer!: () => void;
    env.stub.on("POST", "/login", () => new Promise((resolve) => (answer = () => resolve({ body: { token: "pb_from_login_9999" } }))));
    await openAdvanced({ ...signedIn, password: "hunter2" });
    click("login");
    await vi.waitFor(() => expect(env.stub.bodiesOf("POST", "/login")).toHaveLength(1));
    fireEvent.change(section("backend").getByRole("textbox"), { target: { value: `${env.stub.origin}/typed` } });
    answer();
    expect(await screen.findByText("token saved")).toBeTruthy();
    expect(section("backend").getByRole<HTMLInputElement>("textbox").value).toBe(`${env.stub.origin}/typed`);
    expect(env.fake.backing.credentials.get("apiKey")).toBe("pb_from_login_9999");
    expect(env.fake.backing.credentials.get("previousApiKey")).toBe("pb_key_0123456789");
  });

  it("shows a failed login and keeps it", async () => {
    env.stub.on("POST", "/login", { status: 401, body: { error: "wrong password" } });
    await openAdvanced({ ...signedIn, password: "nope" });
    click("login");
    expect(await screen.findByText("failed — wrong password")).toBeTruthy();
  });
});

describe("creator", () => {
  it("fetch selects the first creator as an unsaved edit", async () => {
    env.stub.on("GET", "/creators", { body: { creators: [{ id: 7, display_name: "Mia" }, { id: "b", name: "Bea" }] } });
    env.stub.on("GET", "/stats/7", { body: { today: 1, last_7_days: 2, total: 3, fan_count: 4 } });
    await openAdvanced({ token: "pb_key_0123456789", creatorId: "" });
    const select = section("creator").getByRole("combobox") as HTMLSelectElement;
    expect([...select.options].map((o) => o.text)).toEqual(["— select —"]);

    click("fetch");
    await vi.waitFor(() => expect(select.value).toBe("7"));
    expect([...select.options].map((o) => o.text)).toEqual(["Mia", "Bea"]);
    expect(storedRecord(env.fake).creatorId).toBe("");
    expect(screen.queryByText("saved")).toBeNull();
    // The views follow the working record before anything is saved.
    expect(await section("stats").findByText("lifetime")).toBeTruthy();
    expect(env.stub.exchanges.some((e) => e.path === "/stats/7")).toBe(true);
  });

  it("keeps a stored creator the service no longer lists, and shows a failed fetch", async () => {
    env.stub.on("GET", "/creators", { body: [{ id: "other" }] });
    await openAdvanced({ token: "pb_key_0123456789", creatorId: "gone_1" });
    click("fetch");
    const select = section("creator").getByRole("combobox") as HTMLSelectElement;
    await vi.waitFor(() => expect([...select.options].map((o) => o.text)).toEqual(["other", "gone_1"]));
    expect(select.value).toBe("gone_1");

    env.stub.on("GET", "/creators", { status: 500, body: { error: "boom" } });
    click("fetch");
    expect(await section("creator").findByText("boom")).toBeTruthy();
  });
});

describe("account by button", () => {
  it("creates the account, offers the voices, and makes the picked one the creator", async () => {
    env.stub.on("POST", "/register", { status: 503, body: { error: "busy" } });
    await openAdvanced({ token: "", creatorId: "" });
    expect(await section("account").findByText("auto-setup failed — busy")).toBeTruthy();

    env.stub.on("POST", "/register", { body: { api_key: "pb_button_key_1234" } });
    env.stub.on("GET", "/templates", { body: [{ id: "gfe", label: "Girlfriend", niche: "gfe" }, { id: "fit", label: "Fitness", niche: "fitness" }] });
    env.stub.on("POST", "/creators", { body: {} });
    click("set me up");
    expect(await section("account").findByText("pick a starter voice. you can customize traits and banned words later.")).toBeTruthy();
    expect(section("account").getByText("pick your voice")).toBeTruthy();
    expect(storedRecord(env.fake).token).toBe("pb_button_key_1234");

    fireEvent.click(section("account").getByRole("button", { name: /Fitness/ }));
    expect(await section("account").findByText("signed in")).toBeTruthy();
    const [created] = env.stub.bodiesOf("POST", "/creators") as { id: string; name: string }[];
    expect(created?.id).toMatch(/^fit_[0-9a-z]+$/);
    expect(created?.name).toBe("Fitness");
    expect(storedRecord(env.fake).creatorId).toBe(created?.id);
  });

  it("stores one creator for a double click on a voice", async () => {
    env.stub.on("POST", "/register", { status: 503, body: { error: "busy" } });
    await openAdvanced({ token: "", creatorId: "" });
    await section("account").findByText("auto-setup failed — busy");
    env.stub.on("POST", "/register", { body: { api_key: "pb_button_key_1234" } });
    env.stub.on("GET", "/templates", { body: [{ id: "fit", label: "Fitness", niche: "fitness" }] });
    let created!: () => void;
    env.stub.on("POST", "/creators", () => new Promise((resolve) => (created = () => resolve({ body: {} }))));
    click("set me up");
    const voice = await section("account").findByRole<HTMLButtonElement>("button", { name: /Fitness/ });
    doubleClick(voice);
    await vi.waitFor(() => expect(env.stub.bodiesOf("POST", "/creators")).toHaveLength(1));
    expect(voice.disabled).toBe(true);
    created();
    expect(await section("account").findByText("signed in")).toBeTruthy();
    expect(env.stub.bodiesOf("POST", "/creators")).toHaveLength(1);
  });
});

describe("replacing the account", () => {
  const storedKey = "pb_key_0123456789";
  const keyField = () => screen.getByPlaceholderText<HTMLInputElement>("paste an existing api key to migrate");

  it("an emptied key field, saved, keeps the stored key and only asks", async () => {
    env.stub.on("POST", "/register", { body: { api_key: "pb_unwanted_0000" } });
    await openAdvanced(signedIn);
    fireEvent.change(keyField(), { target: { value: "" } });
    fireEvent.change(section("backend").getByRole("textbox"), { target: { value: `${env.stub.origin}/v2` } });
    click("save");

    const dialog = await screen.findByRole("alertdialog", { name: "Replace your account?" });
    expect(dialog.textContent).toContain("pb_key_0…6789");
    expect(dialog.textContent).toContain("creators, voice profiles, stats and win-back queue");
    expect(storedRecord(env.fake)).toMatchObject({ token: storedKey, baseUrl: `${env.stub.origin}/v2` });
    expect(env.stub.bodiesOf("POST", "/register")).toEqual([]);

    click("Keep my account");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(keyField().value).toBe(storedKey);
    expect(section("account").getByText("signed in")).toBeTruthy();
    expect(env.stub.bodiesOf("POST", "/register")).toEqual([]);
    expect(env.fake.backing.credentials.get("apiKey")).toBe(storedKey);
  });

  it("makes a new account only on consent, keeping the old key as the previous one", async () => {
    env.stub.on("POST", "/register", { body: { api_key: "pb_new_key_5555" } });
    env.stub.on("GET", "/templates", { body: [{ id: "fit", label: "Fitness", niche: "fitness" }] });
    env.stub.on("POST", "/creators", { body: {} });
    await openAdvanced(signedIn);
    fireEvent.change(keyField(), { target: { value: "" } });
    // An emptied field over a stored key starts nothing on its own.
    click("set me up");
    await screen.findByRole("alertdialog");
    expect(env.stub.bodiesOf("POST", "/register")).toEqual([]);

    click("Create a new account");
    await vi.waitFor(() => expect(env.fake.backing.credentials.get("apiKey")).toBe("pb_new_key_5555"));
    expect(env.stub.bodiesOf("POST", "/register")).toHaveLength(1);
    expect(env.fake.backing.credentials.get("previousApiKey")).toBe(storedKey);

    fireEvent.click(await section("account").findByRole("button", { name: /Fitness/ }));
    // The way back: the old account's key becomes the key again, and the new one is kept in turn.
    expect(await section("account").findByText("pb_key_0…6789")).toBeTruthy();
    click("switch back");
    await vi.waitFor(() => expect(env.fake.backing.credentials.get("apiKey")).toBe(storedKey));
    expect(env.fake.backing.credentials.get("previousApiKey")).toBe("pb_new_key_5555");
    expect(await section("account").findByText("pb_new_k…5555")).toBeTruthy();
    expect(env.stub.bodiesOf("POST", "/register")).toHaveLength(1);
  });
});

describe("a failed store", () => {
  const diskFull = () =>
    env.fake.on("store.merge", () => {
      throw new Error("disk full");
    });

  it("sets the auto-send switch back to what is stored and says why", async () => {
    await openAdvanced(signedIn);
    diskFull();
    const autoSend = () => screen.getByRole("switch", { name: /you press Enter|auto-send/ });
    fireEvent.click(autoSend());
    expect(await screen.findByText("failed — disk full")).toBeTruthy();
    expect(autoSend().getAttribute("aria-checked")).toBe("false");
    expect(autoSend().textContent).toBe("type only — you press Entermanual");
  });

  it("of save says why and keeps the edits to save again", async () => {
    await openAdvanced(signedIn);
    diskFull();
    fireEvent.change(section("backend").getByRole("textbox"), { target: { value: `${env.stub.origin}/v9` } });
    click("save");
    expect(await screen.findByText("failed — disk full")).toBeTruthy();
    expect(screen.queryByText("saved")).toBeNull();
    expect(section("backend").getByRole<HTMLInputElement>("textbox").value).toBe(`${env.stub.origin}/v9`);
  });
});

describe("probe and hotkey", () => {
  it.each([
    ["a long answer, cut at 4000", () => "x".repeat(4100), "x".repeat(4000)],
    ["an empty answer", () => "", "(nothing returned — Infloww not running, no Accessibility, or webview hides text from AX)"],
    ["a failure", () => Promise.reject(new Error("bridge gone")), "error: bridge gone"],
  ])("shows %s", async (_name, answer, shown) => {
    env.fake.on("probe_infloww", answer);
    await openAdvanced(signedIn);
    click("diagnose: probe infloww via AX");
    await vi.waitFor(() => expect(document.querySelector(".probe-box")?.textContent).toBe(shown));
  });

  it("names the hotkey for this platform while the home screen keeps the Mac key cap", async () => {
    await openAdvanced(signedIn);
    expect(section("hotkey").getByText("Ctrl+Shift+Space")).toBeTruthy();
    click("← back");
    expect(await screen.findByText("⌘⇧Space")).toBeTruthy();
  });
});
