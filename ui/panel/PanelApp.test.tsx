import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { callOrder, openPanelPage, storeConfig, THREE_DRAFTS, type PanelFixture } from "./testing/panelFixture";

let page: PanelFixture;
afterEach(() => page.close());

const field = () => screen.getByRole<HTMLTextAreaElement>("textbox", { name: "fan message" });
const status = () => screen.getByRole("status").textContent;
const drafts = () => screen.queryAllByRole("button", { name: /^0\d/ });
const draft = (index: number) => {
  const card = drafts()[index];
  if (!card) throw new Error(`no draft ${index + 1}`);
  return card;
};
const suggestButton = () => screen.getByRole<HTMLButtonElement>("button", { name: /^(suggest|\.\.\.)$/ });
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function openWith(selection: string, source = "hotkey") {
  page.native.emit("panel://open", { selection, source });
  await waitFor(() => expect(status()).toBe("3 options"));
}

describe("panel on load", () => {
  it("shows the stored creator and the ready hint", async () => {
    page = await openPanelPage();
    await screen.findByRole("button", { name: "Mia ▾" });
    expect(field().placeholder).toBe("paste a fan message, or trigger from any app");
    expect(status()).toBe("ready");
    expect(screen.getByText(/anywhere to capture the selected fan message/).textContent).toBe(
      "press Ctrl+Shift+Space anywhere to capture the selected fan message and get three on-voice replies.",
    );
  });

  it("without a creator asks for setup and links to the settings", async () => {
    page = await openPanelPage({ creatorId: "" });
    await screen.findByRole("button", { name: "no creator ▾" });
    expect(field().placeholder).toBe("open settings to choose a creator first");
    expect(status()).toBe("needs setup");
    fireEvent.click(within(screen.getByRole("banner")).getByRole("button", { name: "settings" }));
    fireEvent.click(within(screen.getByText(/finish setup in/)).getByRole("button", { name: "settings" }));
    await waitFor(() => expect(page.native.callsOf("open_settings")).toHaveLength(2));
  });

  it("shows an unreadable settings file in the error box and keeps drafting off", async () => {
    page = await openPanelPage({}, (native) =>
      native.on("store.get", () => {
        throw new Error("settings.json is not valid JSON");
      }),
    );
    expect((await screen.findByRole("alert")).textContent).toBe("errorsettings.json is not valid JSON");
    fireEvent.change(field(), { target: { value: "hi" } });
    expect(suggestButton().disabled).toBe(true);
  });
});

describe("panel://open", () => {
  it("shows the selection untrimmed and drafts its trimmed form", async () => {
    page = await openPanelPage();
    page.native.emit("panel://open", { selection: "  are you up?\n", source: "hotkey-infloww" });
    await waitFor(() => expect(field().value).toBe("  are you up?\n"));
    expect(screen.getByText("read from Infloww — edit if wrong")).toBeTruthy();
    expect(screen.getByText("· hotkey-infloww")).toBeTruthy();
    await waitFor(() => expect(status()).toBe("3 options"));
    expect(page.service.requestsTo("POST /suggest")[0]?.body).toEqual({
      creator_id: "7",
      fan_id: "desktop_session",
      fan_message: "are you up?",
      n: 3,
    });
    expect(page.service.requestsTo("POST /suggest")[0]?.authorization).toBe("Bearer key-1");
    expect(drafts().map((d) => d.textContent)).toEqual([
      "01hey you 💜click to paste",
      "02missed you\nso muchclick to paste",
      "03tell me moreclick to paste",
    ]);
  });

  it("reads the stored record once and drafts with what it read", async () => {
    page = await openPanelPage();
    await screen.findByRole("button", { name: "Mia ▾" });
    const readsBefore = page.native.callsOf("store.get").length;
    await openWith("hello");
    expect(page.native.callsOf("store.get").length - readsBefore).toBe(1);
    // A record stored after the open's read applies from the next operation on.
    storeConfig(page.native, { token: "key-2" });
    page.native.emit("panel://open", { selection: "hello again", source: "hotkey" });
    await waitFor(() => expect(page.service.requestsTo("POST /suggest")).toHaveLength(2));
    expect(page.service.requestsTo("POST /suggest").map((r) => r.authorization)).toEqual([
      "Bearer key-1",
      "Bearer key-2",
    ]);
  });

  it("with a blank selection empties the field, removes the drafts, goes idle and focuses the field", async () => {
    page = await openPanelPage();
    await openWith("hello");
    page.native.emit("panel://open", { selection: "  ", source: "tray" });
    await waitFor(() => expect(document.activeElement).toBe(field()));
    expect(field().value).toBe("");
    expect(drafts()).toHaveLength(0);
    expect(status()).toBe("ready");
    expect(screen.getByText("· tray")).toBeTruthy();
  });

  it("without a source clears the source in the header", async () => {
    page = await openPanelPage();
    await openWith("hello", "manual");
    expect(screen.getByText("· manual")).toBeTruthy();
    page.native.emit("panel://open", { selection: "" } as never);
    await waitFor(() => expect(screen.queryByText(/^· /)).toBeNull());
  });
});

describe("a click on a draft", () => {
  it.each([
    { source: "hotkey", target: undefined, replace: false },
    { source: "manual", target: undefined, replace: false },
    { source: "tray", target: undefined, replace: false },
    { source: "tray-click", target: undefined, replace: false },
    { source: "infloww-manual", target: "Infloww", replace: true },
    { source: "hotkey-infloww", target: "Infloww", replace: true },
  ])("from $source pastes to $target (replace: $replace)", async ({ source, target, replace }) => {
    page = await openPanelPage();
    await openWith("hello", source);
    fireEvent.click(draft(1));
    await waitFor(() => expect(page.native.callsOf("paste_text")).toHaveLength(1));
    const expected: Record<string, unknown> = { text: "missed you\nso much", alsoSend: false, replaceExisting: replace };
    if (target) expected.targetApp = target;
    expect(page.native.callsOf("paste_text")[0]).toEqual(expected);
  });

  it("sends approve feedback, notes the reply, then pastes, leaving the clipboard to the paste, and marks the draft", async () => {
    page = await openPanelPage({ autoSend: true, automationLevel: 100 });
    await openWith("hello");
    page.native.backing.clipboard = "the user's own text";
    fireEvent.click(draft(1));
    await screen.findByText("pasted into Infloww ✓");
    expect(draft(1).textContent).toContain("pasted into Infloww ✓");
    expect(callOrder(page.native, ["clipboard.writeText", "note_self_reply", "paste_text"])).toEqual([
      "note_self_reply",
      "paste_text",
    ]);
    // paste_text saves and restores the clipboard; a reply written there first would be what it restores.
    expect(page.native.backing.clipboard).toBe("the user's own text");
    expect(page.native.callsOf("note_self_reply")[0]).toEqual({ text: "missed you\nso much" });
    expect(page.native.callsOf("paste_text")[0]?.alsoSend).toBe(true);
    await waitFor(() => expect(page.service.requestsTo("POST /feedback")).toHaveLength(1));
    expect(page.service.requestsTo("POST /feedback")[0]?.body).toEqual({
      suggestion_id: "sug-1",
      action: "approve",
      chosen_variant_idx: 1,
      chosen_text: "missed you\nso much",
    });
    // A new draft shows no pasted mark.
    fireEvent.click(suggestButton());
    await waitFor(() => expect(status()).toBe("3 options"));
    expect(screen.queryByText("pasted into Infloww ✓")).toBeNull();
  });

  it("pastes once for a double click, every draft disabled and the clicked one busy while it runs", async () => {
    page = await openPanelPage({ autoSend: true, automationLevel: 100 });
    let finish!: () => void;
    page.native.on("paste_text", () => new Promise<null>((resolve) => (finish = () => resolve(null))));
    await openWith("hello");
    const card = draft(1);
    // Both halves of a double click land before the panel re-renders.
    act(() => {
      card.click();
      card.click();
    });
    await waitFor(() => expect(page.native.callsOf("paste_text")).toHaveLength(1));
    expect(drafts().map((d) => (d as HTMLButtonElement).disabled)).toEqual([true, true, true]);
    expect(drafts().map((d) => d.getAttribute("aria-busy"))).toEqual(["false", "true", "false"]);
    fireEvent.click(draft(0));
    finish();
    await screen.findByText("pasted into Infloww ✓");
    expect(drafts().map((d) => (d as HTMLButtonElement).disabled)).toEqual([false, false, false]);
    expect(page.native.callsOf("paste_text")).toHaveLength(1);
    expect(page.native.callsOf("note_self_reply")).toHaveLength(1);
    await waitFor(() => expect(page.service.requestsTo("POST /feedback")).toHaveLength(1));
  });

  it("shows a failed paste after \"type failed: \" and keeps the drafts and the mark", async () => {
    page = await openPanelPage();
    page.native.on("paste_text", () => {
      throw new Error("execution error: System Events got an error (-1743)");
    });
    await openWith("hello");
    fireEvent.click(draft(0));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "errortype failed: execution error: System Events got an error (-1743)",
    );
    expect(drafts()).toHaveLength(3);
    expect(draft(0).textContent).toContain("pasted into Infloww ✓");
    expect(status()).toBe("3 options");
  });

  it("uses the settings as stored at the click, without a restart", async () => {
    page = await openPanelPage();
    await openWith("hello");
    storeConfig(page.native, { autoSend: true, automationLevel: 100 });
    fireEvent.click(draft(0));
    await waitFor(() => expect(page.native.callsOf("paste_text")[0]?.alsoSend).toBe(true));
    storeConfig(page.native, { autoSend: false, creatorId: "zoe" });
    fireEvent.click(suggestButton());
    await waitFor(() => expect(page.service.requestsTo("POST /suggest")).toHaveLength(2));
    expect((page.service.requestsTo("POST /suggest")[1]?.body as { creator_id: string }).creator_id).toBe("zoe");
    await screen.findByRole("button", { name: "Zoe ▾" });
  });
});

describe("hints above the drafts", () => {
  it.each([
    {
      name: "confidence rounded, safe tone",
      answer: { confidence: 0.834, confidence_label: "safe" },
      pills: [["confidence", "pill-glass pill-glass-safe", "✓safe83%"]],
    },
    {
      name: "confidence without a label is muted",
      answer: { confidence: 0.5 },
      pills: [["confidence", "pill-glass pill-glass-mute", "—50%"]],
    },
    {
      name: "an unknown label gets the plain pill",
      answer: { confidence: 0.2, confidence_label: "weird" },
      pills: [["confidence", "pill-glass", "weird20%"]],
    },
    {
      name: "confidence and fan tier",
      answer: { confidence: 0.61, confidence_label: "moderate", ppv: { fan_tier: "whale" } },
      pills: [
        ["confidence", "pill-glass pill-glass-moderate", "moderate61%"],
        ["fan-tier", "pill-glass pill-glass-mute", "fan whale"],
      ],
    },
    {
      name: "a ppv moment hides the confidence",
      answer: {
        confidence: 0.9,
        confidence_label: "critical",
        ppv: { recommended: true, suggested_label: "$15 set", reason: "asked for more pics", fan_tier: "whale" },
      },
      pills: [["ppv", "pill-glass pill-glass-ember", "$ppv moment$15 set"]],
    },
    { name: "null confidence shows no pills", answer: { confidence: null }, pills: [] },
  ])("$name", async ({ answer, pills }) => {
    page = await openPanelPage();
    page.service.answer("POST /suggest", { body: { suggestion_id: "s", variants: ["a"], ...answer } });
    page.native.emit("panel://open", { selection: "hello", source: "hotkey" });
    await waitFor(() => expect(status()).toBe("1 options"));
    const shown = [...document.querySelectorAll<HTMLElement>("[data-pill]")].map((p) => [
      p.dataset.pill,
      p.className,
      p.textContent,
    ]);
    expect(shown).toEqual(pills);
  });

  it("shows the ppv reason beside the pill with the whole reason as its tooltip", async () => {
    page = await openPanelPage();
    const reason = "fan asked twice for exclusive content this week";
    page.service.answer("POST /suggest", { body: { variants: ["a"], ppv: { recommended: true, reason } } });
    page.native.emit("panel://open", { selection: "hello", source: "hotkey" });
    await waitFor(() => expect(screen.getByTitle(reason).textContent).toBe(reason));
  });

  it("marks the drafts the offline composer wrote, and only those", async () => {
    page = await openPanelPage();
    page.service.answer("POST /suggest", {
      body: {
        suggestion_id: "s",
        variants: [
          { text: "from the model", source: "model" },
          { text: "from the composer", source: "offline" },
          { text: "from an older service" },
        ],
      },
    });
    page.native.emit("panel://open", { selection: "hello", source: "hotkey" });
    await waitFor(() => expect(status()).toBe("3 options"));
    const marked = drafts().map((card) => card.querySelector(".panel-draft-offline")?.textContent ?? null);
    expect(marked).toEqual([null, "offline", null]);
  });

  it("an empty answer shows 0 options, no cards and no hint", async () => {
    page = await openPanelPage();
    page.service.answer("POST /suggest", { body: { suggestion_id: "s", variants: [] } });
    page.native.emit("panel://open", { selection: "hello", source: "hotkey" });
    await waitFor(() => expect(status()).toBe("0 options"));
    expect(drafts()).toHaveLength(0);
    expect(screen.queryByText(/anywhere to capture/)).toBeNull();
  });
});

describe("drafting", () => {
  it("shows a service failure in the error box with no drafts", async () => {
    page = await openPanelPage();
    page.service.answer("POST /suggest", { status: 502, body: { error: "model provider unreachable" } });
    page.native.emit("panel://open", { selection: "hello", source: "hotkey" });
    expect((await screen.findByRole("alert")).textContent).toBe("errormodel provider unreachable");
    expect(status()).toBe("error");
    expect(drafts()).toHaveLength(0);
  });

  it("started by the shortcut without a creator fails before any request", async () => {
    page = await openPanelPage({ creatorId: "" });
    fireEvent.change(field(), { target: { value: "hello" } });
    fireEvent.keyDown(field(), { key: "Enter", ctrlKey: true });
    expect((await screen.findByRole("alert")).textContent).toBe(
      "errorno creator selected — open settings to pick one",
    );
    expect(page.service.requestsTo("POST /suggest")).toHaveLength(0);
  });

  it("keeps the answer of the latest draft when an earlier one arrives later", async () => {
    page = await openPanelPage();
    page.service.answer("POST /suggest", (request) =>
      (request.body as { fan_message: string }).fan_message === "first"
        ? { delayMs: 250, body: { suggestion_id: "old", variants: ["old draft"] } }
        : { body: { suggestion_id: "new", variants: ["new draft", "another"] } },
    );
    page.native.emit("live://fan-message", { text: "first" });
    await waitFor(() => expect(page.service.requestsTo("POST /suggest")).toHaveLength(1));
    expect(status()).toBe("thinking...");
    expect(suggestButton().textContent).toBe("...ctrl↵");
    expect(document.querySelectorAll(".panel-card-placeholder .pulse")).toHaveLength(6);
    page.native.emit("live://fan-message", { text: "second" });
    await waitFor(() => expect(status()).toBe("2 options"));
    await sleep(400);
    expect(status()).toBe("2 options");
    expect(draft(0).textContent).toContain("new draft");
    fireEvent.click(draft(0));
    await waitFor(() => expect(page.service.requestsTo("POST /feedback")).toHaveLength(1));
    expect((page.service.requestsTo("POST /feedback")[0]?.body as { suggestion_id: string }).suggestion_id).toBe("new");
  });
});

describe("keyboard", () => {
  it("Escape hides the panel", async () => {
    page = await openPanelPage();
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(page.native.callsOf("hide_panel")).toHaveLength(1));
  });

  it.each([{ key: { metaKey: true } }, { key: { ctrlKey: true } }])(
    "modifier+Return drafts the field's text ($key)",
    async ({ key }) => {
      page = await openPanelPage();
      await screen.findByRole("button", { name: "Mia ▾" });
      fireEvent.change(field(), { target: { value: " hi there " } });
      const notCancelled = fireEvent.keyDown(field(), { key: "Enter", ...key });
      expect(notCancelled).toBe(false);
      await waitFor(() => expect(status()).toBe("3 options"));
      expect((page.service.requestsTo("POST /suggest")[0]?.body as { fan_message: string }).fan_message).toBe("hi there");
    },
  );

  it("a blank field with the shortcut returns to idle and removes the drafts", async () => {
    page = await openPanelPage();
    await openWith("hello");
    fireEvent.change(field(), { target: { value: "   " } });
    fireEvent.keyDown(field(), { key: "Enter", ctrlKey: true });
    await waitFor(() => expect(status()).toBe("ready"));
    expect(drafts()).toHaveLength(0);
  });
});

describe("creator switch", () => {
  it("stores the picked id as text, closes the menu and clears the drafts", async () => {
    page = await openPanelPage({ creatorId: "zoe" });
    await openWith("hello");
    fireEvent.click(await screen.findByRole("button", { name: "Zoe ▾" }));
    const entries = screen.getAllByRole("menuitem");
    expect(entries.map((e) => [e.textContent, e.className])).toEqual([
      ["Mia", "panel-menu-item"],
      ["Zoe", "panel-menu-item current"],
    ]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Mia" }));
    await screen.findByRole("button", { name: "Mia ▾" });
    expect((page.native.backing.store.get("config") as { creatorId: unknown }).creatorId).toBe("7");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(drafts()).toHaveLength(0);
    expect(status()).toBe("ready");
    expect(field().value).toBe("hello");
  });

  it("shows \"no creators yet\" when the service lists none", async () => {
    page = await openPanelPage();
    await screen.findByRole("button", { name: "Mia ▾" });
    page.service.answer("GET /creators", { body: { creators: [] } });
    storeConfig(page.native, { token: "key-2" });
    page.native.emit("panel://open", { selection: "", source: "tray" });
    await waitFor(() => expect(page.service.requestsTo("GET /creators").length).toBeGreaterThanOrEqual(2));
    fireEvent.click(screen.getByRole("button", { name: /▾$/ }));
    await waitFor(() => expect(screen.getByRole("menu").textContent).toBe("no creators yet"));
  });
});

describe("live://fan-message", () => {
  it("ignores a message of only spaces", async () => {
    page = await openPanelPage();
    await screen.findByRole("button", { name: "Mia ▾" });
    page.native.emit("live://fan-message", { text: "  \n " });
    await sleep(50);
    expect(page.service.requestsTo("POST /suggest")).toHaveLength(0);
    expect(field().value).toBe("");
    expect(status()).toBe("ready");
  });

  it("drafts a copied message as source live and pastes into Infloww over the composer", async () => {
    page = await openPanelPage();
    page.native.emit("live://fan-message", { text: "  miss me?  " });
    await waitFor(() => expect(status()).toBe("3 options"));
    expect(field().value).toBe("miss me?");
    expect(screen.getByText("· live")).toBeTruthy();
    expect(page.native.callsOf("window.show")).toHaveLength(0);
    fireEvent.click(draft(2));
    await waitFor(() =>
      expect(page.native.callsOf("paste_text")[0]).toEqual({
        text: "tell me more",
        alsoSend: false,
        targetApp: "Infloww",
        replaceExisting: true,
      }),
    );
  });
});

describe("infloww://fan-message (auto-reply)", () => {
  it.each([{ autoSend: false }, { autoSend: true }])(
    "notes, pastes the first draft into Infloww (autoSend $autoSend), then approves it, leaving the panel alone",
    async ({ autoSend }) => {
      page = await openPanelPage({ autoSend, automationLevel: 100 });
      await screen.findByRole("button", { name: "Mia ▾" });
      page.service.answer("POST /suggest", { body: { ...THREE_DRAFTS, variants: ["  first one  ", "second"] } });
      page.native.emit("infloww://fan-message", { text: "  you up?  " });
      await waitFor(() => expect(page.service.requestsTo("POST /feedback")).toHaveLength(1));
      expect((page.service.requestsTo("POST /suggest")[0]?.body as { fan_message: string }).fan_message).toBe("you up?");
      expect(callOrder(page.native, ["note_self_reply", "paste_text"])).toEqual(["note_self_reply", "paste_text"]);
      expect(page.native.callsOf("note_self_reply")[0]).toEqual({ text: "first one" });
      expect(page.native.callsOf("paste_text")[0]).toEqual({
        text: "first one",
        alsoSend: autoSend,
        targetApp: "Infloww",
        ...(autoSend ? { sendDelayMs: 2000 } : {}),
      });
      expect(page.service.requestsTo("POST /feedback")[0]?.body).toEqual({
        suggestion_id: "sug-1",
        action: "approve",
        chosen_variant_idx: 0,
        chosen_text: "first one",
      });
      expect(field().value).toBe("");
      expect(status()).toBe("ready");
      expect(screen.queryByRole("alert")).toBeNull();
    },
  );

  it.each([
    { name: "no creator selected", patch: { creatorId: "" }, answer: THREE_DRAFTS },
    { name: "an empty first draft", patch: {}, answer: { suggestion_id: "s", variants: ["   "] } },
  ])("does nothing visible with $name", async ({ patch, answer }) => {
    page = await openPanelPage(patch);
    page.service.answer("POST /suggest", { body: answer });
    page.native.emit("infloww://fan-message", { text: "you up?" });
    await sleep(150);
    expect(page.native.callsOf("paste_text")).toHaveLength(0);
    expect(page.native.callsOf("note_self_reply")).toHaveLength(0);
    expect(page.service.requestsTo("POST /feedback")).toHaveLength(0);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("sends no approval when the paste fails", async () => {
    page = await openPanelPage();
    page.native.on("paste_text", () => {
      throw new Error("Infloww is not running");
    });
    page.native.emit("infloww://fan-message", { text: "you up?" });
    await waitFor(() => expect(page.native.callsOf("paste_text")).toHaveLength(1));
    await sleep(100);
    expect(page.service.requestsTo("POST /feedback")).toHaveLength(0);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
