import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { defaultConfig } from "../../store";
import { SCAN_NEEDS_ACCOUNT, WinbackQueue } from "./WinbackQueue";
import { doubleClick, pasteSteps, settingsTestEnv } from "../testing/testEnv";

const env = settingsTestEnv();

beforeEach(() => {
  env.stub.on("GET", "/winback/c1", { body: { drips: [mia, fan9] } });
});

const mia = { id: "d1", fan_id: "f1", display_name: "Mia", bucket: "7d", dormancy_days: 9, spend_tier: "whale", language: "en", variants: ["hey stranger", "miss you"] };
const fan9 = { id: "d2", fan_id: "fan_9", bucket: "30d", dormancy_days: 31, spend_tier: "low", language: "es", variants: ["hola"] };
const record = (creatorId = "c1") => ({ ...defaultConfig("http://127.0.0.1:8787"), baseUrl: env.stub.origin, token: "pb_key", creatorId });
const drip = (name: string) => within(screen.getByText(name).closest("article") as HTMLElement);

describe("WinbackQueue", () => {
  it("lists the drips with their chips", async () => {
    render(<WinbackQueue record={record()} />);
    expect(await screen.findByText("2 pending")).toBeTruthy();
    expect(drip("Mia").getByText("9d silent").className).toContain("strong");
    expect(drip("Mia").getByText("whale")).toBeTruthy();
    expect(drip("Mia").queryByText("en")).toBeNull();
    expect(drip("fan_9").getByText("31d silent").className).not.toContain("strong");
    expect(drip("fan_9").getByText("es")).toBeTruthy();
    expect(drip("Mia").getByRole("button", { name: "hey stranger" }).title).toBe("tap to paste into Infloww");
  });

  it("pastes an opener, reports it sent and removes the drip at once", async () => {
    env.stub.on("POST", "/winback/drips/d1/sent", { body: { ok: true } });
    render(<WinbackQueue record={record()} />);
    fireEvent.click(await screen.findByRole("button", { name: "miss you" }));
    expect(await screen.findByText("1 pending")).toBeTruthy();
    expect(screen.queryByText("Mia")).toBeNull();
    expect(env.fake.callsOf("paste_text")).toEqual([{ text: "miss you", alsoSend: false, targetApp: "Infloww", replaceExisting: true }]);
    expect(env.stub.bodiesOf("POST", "/winback/drips/d1/sent")).toEqual([{ chosen_text: "miss you" }]);
    expect(env.fake.callsOf("note_self_reply")).toEqual([{ text: "miss you" }]);
    // Reported as our own before the paste, so the watchers never take it for the fan's line.
    expect(pasteSteps(env.fake)).toEqual(["note_self_reply", "paste_text"]);
  });

  it("pastes once for a double click, with every opener disabled while the paste runs", async () => {
    let finish!: () => void;
    env.fake.on("paste_text", () => new Promise<null>((resolve) => (finish = () => resolve(null))));
    env.stub.on("POST", "/winback/drips/d1/sent", { body: { ok: true } });
    render(<WinbackQueue record={record()} />);
    doubleClick(await screen.findByRole("button", { name: "miss you" }));
    await vi.waitFor(() => expect(env.fake.callsOf("paste_text")).toHaveLength(1));
    const openers = screen.getAllByTitle<HTMLButtonElement>("tap to paste into Infloww");
    expect(openers.every((b) => b.disabled)).toBe(true);
    finish();
    expect(await screen.findByText("1 pending")).toBeTruthy();
    expect(env.fake.callsOf("paste_text")).toHaveLength(1);
    expect(env.stub.bodiesOf("POST", "/winback/drips/d1/sent")).toHaveLength(1);
  });

  it("keeps the scan off without an account and says why", async () => {
    render(<WinbackQueue record={{ ...record(), token: "" }} />);
    const scan = screen.getByRole<HTMLButtonElement>("button", { name: "scan now" });
    expect(scan.disabled).toBe(true);
    expect(scan.getAttribute("aria-describedby")).toBe("winback-scan-hint");
    expect(screen.getByText(SCAN_NEEDS_ACCOUNT)).toBeTruthy();
    expect(env.stub.exchanges).toEqual([]);
  });

  it.each([
    ["a failed paste reports nothing", () => env.fake.on("paste_text", () => Promise.reject(new Error("osascript failed: x"))), "osascript failed: x", 0],
    ["a failed report keeps the drip", () => env.stub.on("POST", "/winback/drips/d1/sent", { status: 500, body: { error: "db" } }), "db", 1],
  ])("%s", async (_name, arrange, error, sentRequests) => {
    arrange();
    render(<WinbackQueue record={record()} />);
    fireEvent.click(await screen.findByRole("button", { name: "hey stranger" }));
    expect(await screen.findByText(error)).toBeTruthy();
    expect(screen.getByText("Mia")).toBeTruthy();
    expect(env.stub.bodiesOf("POST", "/winback/drips/d1/sent").length).toBe(sentRequests);
    expect(drip("Mia").getByRole("button", { name: "hey stranger" })).toHaveProperty("disabled", false);
  });

  it("dismisses a drip", async () => {
    env.stub.on("POST", "/winback/drips/d2/dismiss", { body: {} });
    render(<WinbackQueue record={record()} />);
    await screen.findByText("fan_9");
    fireEvent.click(drip("fan_9").getByRole("button", { name: "dismiss" }));
    expect(await screen.findByText("1 pending")).toBeTruthy();
    expect(env.stub.exchanges.filter((e) => e.method === "POST").map((e) => e.path)).toEqual(["/winback/drips/d2/dismiss"]);
  });

  it("scans with an encoded creator id and shows the empty queue", async () => {
    env.stub.on("GET", "/winback/c%201%2Fx", { body: {} });
    env.stub.on("POST", "/winback/c%201%2Fx/scan", { body: { queued: 0 } });
    render(<WinbackQueue record={record("c 1/x")} />);
    expect(await screen.findByText("no pending drips")).toBeTruthy();
    expect(screen.getByText("(scans run automatically once a day)")).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "scan now" })[0] as HTMLElement);
    await vi.waitFor(() => expect(env.stub.bodiesOf("GET", "/winback/c%201%2Fx").length).toBe(2));
    expect(env.stub.bodiesOf("POST", "/winback/c%201%2Fx/scan")).toEqual([{ max: 5, cooldown_days: 7 }]);
    expect(screen.getByText("no pending drips")).toBeTruthy();
  });

  it("reloads every 30 s while shown", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    render(<WinbackQueue record={record()} />);
    await screen.findByText("2 pending");
    env.stub.on("GET", "/winback/c1", { body: { drips: [fan9] } });
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(await screen.findByText("1 pending")).toBeTruthy();
    expect(env.stub.bodiesOf("GET", "/winback/c1").length).toBe(2);
  });

  it("asks for a creator first and requests nothing without one", () => {
    render(<WinbackQueue record={record("")} />);
    expect(screen.getByText("pick a creator first")).toBeTruthy();
    expect(env.stub.exchanges).toEqual([]);
  });
});
