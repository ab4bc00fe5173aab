import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { seedStore } from "../testing/seed";
import { ReplyNowCard } from "./ReplyNowCard";
import { doubleClick, pasteSteps, settingsTestEnv } from "../testing/testEnv";

const env = settingsTestEnv();

beforeEach(() => {
  seedStore(env.fake, { baseUrl: env.stub.origin, token: "pb_key_0123456789", creatorId: "gfe_1", autoSend: true, automationLevel: 100 }, true);
  env.fake.on("read_infloww_fan_line", () => "miss me?");
  let round = 0;
  env.stub.on("POST", "/suggest", () => {
    round += 1;
    return { body: { suggestion_id: `s${round}`, variants: [`draft ${round}a`, `draft ${round}b`] } };
  });
  env.stub.on("POST", "/feedback", { body: { ok: true } });
});

const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const feedback = () => env.stub.bodiesOf("POST", "/feedback");

async function replyNow() {
  render(<ReplyNowCard />);
  click("Reply now");
  expect(await screen.findByText("“draft 1a”")).toBeTruthy();
}

describe("Reply now", () => {
  it("reads, drafts and pastes the first draft with the stored autoSend, then approves it", async () => {
    await replyNow();
    expect(screen.getByText("pasted in Infloww · press enter")).toBeTruthy();
    expect(env.fake.callsOf("paste_text")).toEqual([
      { text: "draft 1a", alsoSend: true, targetApp: "Infloww", replaceExisting: false, sendDelayMs: 2000 },
    ]);
    expect(env.fake.callsOf("note_self_reply")).toEqual([{ text: "draft 1a" }]);
    expect(pasteSteps(env.fake)).toEqual(["note_self_reply", "paste_text"]);
    await vi.waitFor(() =>
      expect(feedback()).toEqual([{ suggestion_id: "s1", action: "approve", chosen_variant_idx: 0, chosen_text: "draft 1a" }]),
    );
  });

  it("↻ another replaces the composer's text with the next first draft for the same line", async () => {
    await replyNow();
    click("↻ another");
    expect(await screen.findByText("“draft 2a”")).toBeTruthy();
    expect(env.fake.callsOf("paste_text").map((a) => [a.text, a.replaceExisting])).toEqual([
      ["draft 1a", false],
      ["draft 2a", true],
    ]);
    expect(env.stub.bodiesOf("POST", "/suggest").map((b) => (b as { fan_message: string }).fan_message)).toEqual([
      "miss me?",
      "miss me?",
    ]);
    expect(env.fake.callsOf("read_infloww_fan_line").length).toBe(1);
  });

  it("✏ write mine pastes the trimmed own reply and teaches it as an edit", async () => {
    await replyNow();
    click("✏ write mine");
    const field = screen.getByPlaceholderText("write what you'd actually send to this fan…");
    expect((field as HTMLTextAreaElement).value).toBe("draft 1a");

    fireEvent.change(field, { target: { value: "   " } });
    expect(screen.getByRole("button", { name: "paste + teach →" })).toHaveProperty("disabled", true);
    fireEvent.change(field, { target: { value: "  always, babe  " } });
    click("paste + teach →");

    expect(await screen.findByText("“always, babe”")).toBeTruthy();
    expect(env.fake.callsOf("paste_text").at(-1)).toEqual({
      text: "always, babe",
      alsoSend: true,
      targetApp: "Infloww",
      replaceExisting: true,
      sendDelayMs: 2000,
    });
    await vi.waitFor(() =>
      expect(feedback().at(-1)).toEqual({ suggestion_id: "s1", action: "edit", chosen_text: "always, babe", edited_text: "always, babe" }),
    );

    click("✏ write mine");
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("always, babe");
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "never sent" } });
    click("cancel");
    expect(screen.getByText("“always, babe”")).toBeTruthy();
    expect(env.fake.callsOf("paste_text").length).toBe(2);
  });

  it("paste + teach pastes and teaches once for a double click, busy while it runs", async () => {
    await replyNow();
    click("✏ write mine");
    let finish!: () => void;
    env.fake.on("paste_text", () => new Promise<null>((resolve) => (finish = () => resolve(null))));
    const submit = screen.getByRole<HTMLButtonElement>("button", { name: "paste + teach →" });
    doubleClick(submit);
    await vi.waitFor(() => expect(env.fake.callsOf("paste_text")).toHaveLength(2));
    expect(submit.disabled).toBe(true);
    expect(submit.getAttribute("aria-busy")).toBe("true");
    finish();
    expect(await screen.findByText("“draft 1a”")).toBeTruthy();
    await vi.waitFor(() => expect(feedback().filter((b) => (b as { action: string }).action === "edit")).toHaveLength(1));
    expect(env.fake.callsOf("paste_text")).toHaveLength(2);
    expect(pasteSteps(env.fake)).toEqual(["note_self_reply", "paste_text", "note_self_reply", "paste_text"]);
  });

  it("keeps the own-reply editor open, silently, when the paste fails", async () => {
    await replyNow();
    click("✏ write mine");
    env.fake.on("paste_text", () => Promise.reject(new Error("osascript failed: gone")));
    click("paste + teach →");
    await vi.waitFor(() => expect(env.fake.callsOf("paste_text").length).toBe(2));
    expect(screen.getByRole("button", { name: "paste + teach →" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(feedback().filter((b) => (b as { action: string }).action === "edit")).toEqual([]);
  });

  it("done returns to the button", async () => {
    await replyNow();
    click("done");
    expect(screen.getByRole("button", { name: "Reply now" })).toBeTruthy();
  });
});

describe("errors", () => {
  it.each([
    ["accessibility_denied", "open accessibility settings", "open_accessibility_settings"],
    ["infloww_not_frontmost", "focus infloww", "focus_infloww"],
  ] as const)("%s offers %s", async (code, label, command) => {
    env.fake.on("read_infloww_fan_line", () => Promise.reject(new Error(code)));
    render(<ReplyNowCard />);
    click("Reply now");
    fireEvent.click(await screen.findByRole("button", { name: label }));
    await vi.waitFor(() => expect(env.fake.callsOf(command).length).toBe(1));
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
  });

  it("no fan line: type it manually, then draft for the trimmed text", async () => {
    env.fake.on("read_infloww_fan_line", () => Promise.reject(new Error("infloww_no_fan_line")));
    render(<ReplyNowCard />);
    click("Reply now");
    expect((await screen.findByRole("alert")).textContent).toBe(
      "no fan message detected. paste it manually below, then click Use it.",
    );
    click("type manually");
    expect(screen.getByRole("button", { name: "Use it →" })).toHaveProperty("disabled", true);
    fireEvent.change(screen.getByPlaceholderText("hey beautiful, send pics?"), { target: { value: "  send pics?  " } });
    click("Use it →");
    expect(await screen.findByText("“draft 1a”")).toBeTruthy();
    expect((env.stub.bodiesOf("POST", "/suggest")[0] as { fan_message: string }).fan_message).toBe("send pics?");
  });

  it.each([
    ["no drafts", () => env.stub.on("POST", "/suggest", { body: { suggestion_id: "s", variants: [] } }), "The server returned no drafts for this message."],
    ["no creator", () => seedStore(env.fake, { baseUrl: env.stub.origin, token: "k", creatorId: "" }, true), "no creator selected — open settings to pick one"],
    ["a failed paste", () => env.fake.on("paste_text", () => Promise.reject(new Error("clipboard write failed: busy"))), "clipboard write failed: busy"],
  ])("%s shows its message and Try again reads Infloww anew", async (_name, arrange, message) => {
    arrange();
    render(<ReplyNowCard />);
    click("Reply now");
    expect((await screen.findByRole("alert")).textContent).toBe(message);
    click("Try again");
    await vi.waitFor(() => expect(env.fake.callsOf("read_infloww_fan_line").length).toBe(2));
  });
});
