import { fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import SettingsApp from "../SettingsApp";
import { seedStore } from "../testing/seed";
import { pasteSteps, settingsTestEnv } from "../testing/testEnv";

const env = settingsTestEnv();

beforeEach(() => {
  seedStore(env.fake, { baseUrl: env.stub.origin, token: "pb_key_0123456789", creatorId: "gfe_1" }, false);
  env.fake.on("read_infloww_fan_line", () => "hey, you up?");
});

async function showSetup() {
  render(<SettingsApp />);
  await screen.findByText("parleybird setup");
  await vi.waitFor(() => expect(screen.getByText("granted", { selector: ".step-tag" })).toBeTruthy());
}

const card = (title: string) => within(screen.getByRole("region", { name: title }));

describe("test reply", () => {
  it("pastes the first draft into Infloww without sending and without feedback", async () => {
    env.stub.on("POST", "/suggest", { body: { suggestion_id: "s1", variants: ["first draft", "second"] } });
    await showSetup();
    fireEvent.click(screen.getByRole("button", { name: "test reply" }));

    expect(await screen.findByText("draft pasted")).toBeTruthy();
    expect(screen.getByText("“first draft”")).toBeTruthy();
    expect(env.fake.callsOf("paste_text")).toEqual([
      { text: "first draft", alsoSend: false, targetApp: "Infloww", replaceExisting: true },
    ]);
    expect(env.fake.callsOf("note_self_reply")).toEqual([{ text: "first draft" }]);
    expect(pasteSteps(env.fake)).toEqual(["note_self_reply", "paste_text"]);
    expect(env.stub.bodiesOf("POST", "/suggest")).toEqual([
      { creator_id: "gfe_1", fan_id: "desktop_session", fan_message: "hey, you up?", n: 3 },
    ]);
    expect(env.stub.bodiesOf("POST", "/feedback")).toEqual([]);
    expect(card("Open Infloww").getByText("opened")).toBeTruthy();
    expect(card("Test reply").getByRole("button", { name: "pasted" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Start using parleybird" })).toBeTruthy();
  });

  it.each([
    [
      "a frontmost error",
      () => env.fake.on("read_infloww_fan_line", () => Promise.reject(new Error("infloww_not_frontmost"))),
      "Infloww is not frontmost. Open a conversation in Infloww, then test again.",
    ],
    [
      "an osascript detail",
      () => env.fake.on("read_infloww_fan_line", () => Promise.reject(new Error("osascript_error:syntax error"))),
      "osascript_error:syntax error",
    ],
    [
      "an answer without drafts",
      () => env.stub.on("POST", "/suggest", { body: { suggestion_id: "s1", variants: [] } }),
      "The server returned no drafts for this message.",
    ],
    [
      "a service error",
      () => env.stub.on("POST", "/suggest", { status: 401, body: { error: "invalid api key" } }),
      "invalid api key",
    ],
  ])("shows %s from the error table and pastes nothing", async (_name, arrange, text) => {
    arrange();
    await showSetup();
    fireEvent.click(screen.getByRole("button", { name: "test reply" }));
    expect((await screen.findByRole("alert")).textContent).toBe(text);
    expect(env.fake.callsOf("paste_text")).toEqual([]);
    expect(screen.getByRole("button", { name: "test reply" })).toHaveProperty("disabled", false);
  });

  it("refuses at once while Accessibility is not granted", async () => {
    env.fake.on("check_accessibility", () => false);
    render(<SettingsApp />);
    await vi.waitFor(() => expect(card("Grant access").getByText("needs grant")).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "test reply" }));
    expect(screen.getByRole("alert").textContent).toBe("Accessibility is still missing. Grant access, then return here.");
    expect(env.fake.callsOf("read_infloww_fan_line")).toEqual([]);
  });
});

describe("open Infloww", () => {
  it("marks Infloww opened, or shows the failure as it came", async () => {
    await showSetup();
    env.fake.on("focus_infloww", () => Promise.reject(new Error("open failed: no such app")));
    fireEvent.click(screen.getByRole("button", { name: "open Infloww" }));
    expect((await screen.findByRole("alert")).textContent).toBe("open failed: no such app");
    expect(card("Open Infloww").getByText("waiting")).toBeTruthy();

    env.fake.on("focus_infloww", () => null);
    fireEvent.click(screen.getByRole("button", { name: "open Infloww" }));
    expect(await card("Open Infloww").findByText("opened")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("finishing", () => {
  it.each(["Skip setup", "skip"])("%s stores the flag and moves to the home screen", async (label) => {
    await showSetup();
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(await screen.findByRole("button", { name: "Reply now" })).toBeTruthy();
    expect(JSON.parse(env.fake.backing.file ?? "{}").first_run_onboarding_done).toBe(true);
  });

  it("stays, with the buttons enabled again, when the flag cannot be written", async () => {
    env.fake.on("store.save", () => Promise.reject(new Error("disk full")));
    await showSetup();
    fireEvent.click(screen.getByRole("button", { name: "Skip setup" }));
    await vi.waitFor(() => expect(env.fake.callsOf("store.save").length).toBe(1));
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "Skip setup" })).toHaveProperty("disabled", false));
    expect(screen.getByText("parleybird setup")).toBeTruthy();
  });
});
