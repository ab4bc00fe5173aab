import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFake, type FakeNative } from "../../native";
import { defaultConfig } from "../../store";
import { startServiceStub, type ServiceStub } from "../testing/serviceStub";
import { WinbackQueue } from "./WinbackQueue";

let stub: ServiceStub;
let fake: FakeNative;
beforeAll(async () => {
  stub = await startServiceStub();
});
afterAll(() => stub.close());
beforeEach(() => {
  stub.reset();
  fake = installFake({ label: "settings" });
  stub.on("GET", "/winback/c1", { body: { drips: [mia, fan9] } });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const mia = { id: "d1", fan_id: "f1", display_name: "Mia", bucket: "7d", dormancy_days: 9, spend_tier: "whale", language: "en", variants: ["hey stranger", "miss you"] };
const fan9 = { id: "d2", fan_id: "fan_9", bucket: "30d", dormancy_days: 31, spend_tier: "low", language: "es", variants: ["hola"] };
const record = (creatorId = "c1") => ({ ...defaultConfig(), baseUrl: stub.origin, token: "pb_key", creatorId });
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
    stub.on("POST", "/winback/drips/d1/sent", { body: { ok: true } });
    render(<WinbackQueue record={record()} />);
    fireEvent.click(await screen.findByRole("button", { name: "miss you" }));
    expect(await screen.findByText("1 pending")).toBeTruthy();
    expect(screen.queryByText("Mia")).toBeNull();
    expect(fake.callsOf("paste_text")).toEqual([{ text: "miss you", alsoSend: false, targetApp: "Infloww", replaceExisting: true }]);
    expect(stub.bodiesOf("POST", "/winback/drips/d1/sent")).toEqual([{ chosen_text: "miss you" }]);
    expect(fake.callsOf("note_self_reply")).toEqual([{ text: "miss you" }]);
  });

  it.each([
    ["a failed paste reports nothing", () => fake.on("paste_text", () => Promise.reject(new Error("osascript failed: x"))), "osascript failed: x", 0],
    ["a failed report keeps the drip", () => stub.on("POST", "/winback/drips/d1/sent", { status: 500, body: { error: "db" } }), "db", 1],
  ])("%s", async (_name, arrange, error, sentRequests) => {
    arrange();
    render(<WinbackQueue record={record()} />);
    fireEvent.click(await screen.findByRole("button", { name: "hey stranger" }));
    expect(await screen.findByText(error)).toBeTruthy();
    expect(screen.getByText("Mia")).toBeTruthy();
    expect(stub.bodiesOf("POST", "/winback/drips/d1/sent").length).toBe(sentRequests);
    expect(drip("Mia").getByRole("button", { name: "hey stranger" })).toHaveProperty("disabled", false);
  });

  it("dismisses a drip", async () => {
    stub.on("POST", "/winback/drips/d2/dismiss", { body: {} });
    render(<WinbackQueue record={record()} />);
    await screen.findByText("fan_9");
    fireEvent.click(drip("fan_9").getByRole("button", { name: "dismiss" }));
    expect(await screen.findByText("1 pending")).toBeTruthy();
    expect(stub.exchanges.filter((e) => e.method === "POST").map((e) => e.path)).toEqual(["/winback/drips/d2/dismiss"]);
  });

  it("scans with an encoded creator id and shows the empty queue", async () => {
    stub.on("GET", "/winback/c%201%2Fx", { body: {} });
    stub.on("POST", "/winback/c%201%2Fx/scan", { body: { queued: 0 } });
    render(<WinbackQueue record={record("c 1/x")} />);
    expect(await screen.findByText("no pending drips")).toBeTruthy();
    expect(screen.getByText("(scans run automatically once a day)")).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "scan now" })[0] as HTMLElement);
    await vi.waitFor(() => expect(stub.bodiesOf("GET", "/winback/c%201%2Fx").length).toBe(2));
    expect(stub.bodiesOf("POST", "/winback/c%201%2Fx/scan")).toEqual([{ max: 5, cooldown_days: 7 }]);
    expect(screen.getByText("no pending drips")).toBeTruthy();
  });

  it("reloads every 30 s while shown", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    render(<WinbackQueue record={record()} />);
    await screen.findByText("2 pending");
    stub.on("GET", "/winback/c1", { body: { drips: [fan9] } });
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(await screen.findByText("1 pending")).toBeTruthy();
    expect(stub.bodiesOf("GET", "/winback/c1").length).toBe(2);
  });

  it("asks for a creator first and requests nothing without one", () => {
    render(<WinbackQueue record={record("")} />);
    expect(screen.getByText("pick a creator first")).toBeTruthy();
    expect(stub.exchanges).toEqual([]);
  });
});
