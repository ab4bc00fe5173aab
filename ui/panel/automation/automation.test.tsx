import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFake, type FakeNative } from "../../native";
import { defaultConfig, type Config } from "../../store";
import { describeAutomationLevel } from "./automationLevel";
import { SendCountdownBar } from "./SendCountdownBar";
import {
  AutoReplySwitch,
  AutoSendSwitch,
  AutomationSlider,
  AutoWatchButton,
  AutoWatchDialog,
  LiveModeSwitch,
  type AutoWatchDialogPage,
} from "./index";

afterEach(cleanup);

const modeCalls = (native: FakeNative) =>
  native.calls
    .filter((c) => c.name === "set_live_mode" || c.name === "set_infloww_mode")
    .map((c) => `${c.name}=${String(c.args.enabled)}`);

const theSwitch = () => screen.getByRole("switch");

describe("live-mode and auto-reply switches keep the modes exclusive", () => {
  it.each([
    {
      name: "live mode",
      control: <LiveModeSwitch />,
      texts: { off: "live mode offclick to enable", on: "live mode onwatching" },
      turnOn: ["set_live_mode=true", "set_infloww_mode=false"],
      turnOff: ["set_live_mode=false"],
    },
    {
      name: "auto-reply",
      control: <AutoReplySwitch />,
      texts: { off: "turn auto-reply onoff", on: "auto-reply is onwatching" },
      turnOn: ["set_infloww_mode=true", "set_live_mode=false"],
      turnOff: ["set_infloww_mode=false"],
    },
  ])("$name: on turns the other off, off leaves it alone", async ({ control, texts, turnOn, turnOff }) => {
    const native = installFake();
    render(control);
    await waitFor(() => expect(native.calls).toHaveLength(1));
    expect(theSwitch().textContent).toBe(texts.off);
    fireEvent.click(theSwitch());
    expect(theSwitch().textContent).toBe(texts.on);
    await waitFor(() => expect(modeCalls(native)).toEqual(turnOn));
    fireEvent.click(theSwitch());
    expect(theSwitch().textContent).toBe(texts.off);
    await waitFor(() => expect(modeCalls(native)).toEqual([...turnOn, ...turnOff]));
  });

  it("the live switch shows what the core reports and follows live://state-changed", async () => {
    const native = installFake();
    native.backing.liveMode = true;
    render(<LiveModeSwitch />);
    await waitFor(() => expect(theSwitch().getAttribute("aria-checked")).toBe("true"));
    native.emit("live://state-changed", false);
    await waitFor(() => expect(theSwitch().textContent).toBe("live mode offclick to enable"));
    native.emit("live://state-changed", true);
    await waitFor(() => expect(theSwitch().textContent).toBe("live mode onwatching"));
  });

  it("keeps the state the user chose when the command fails", async () => {
    const native = installFake().on("set_infloww_mode", () => {
      throw new Error("bridge gone");
    });
    render(<AutoReplySwitch />);
    fireEvent.click(theSwitch());
    await waitFor(() => expect(native.callsOf("set_live_mode")).toEqual([{ enabled: false }]));
    expect(theSwitch().getAttribute("aria-checked")).toBe("true");
  });
});

describe("auto-watch button", () => {
  it("follows the core within its poll and asks before switching on", async () => {
    const native = installFake();
    const onAsk = vi.fn();
    render(<AutoWatchButton onAsk={onAsk} />);
    const button = await screen.findByRole("button", { name: "Turn on auto-watchoff" });
    fireEvent.click(button);
    expect(onAsk).toHaveBeenCalledTimes(1);
    expect(modeCalls(native)).toEqual([]);
    native.backing.inflowwMode = true;
    await screen.findByRole("button", { name: "Auto-watch is onwatching" }, { timeout: 2500 });
    fireEvent.click(screen.getByRole("button"));
    expect(screen.getByRole("button").textContent).toBe("Turn on auto-watchoff");
    await waitFor(() => expect(modeCalls(native)).toEqual(["set_infloww_mode=false"]));
    expect(onAsk).toHaveBeenCalledTimes(1);
  });
});

describe("auto-watch button while its window is hidden", () => {
  const setVisibility = (state: DocumentVisibilityState) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
    document.dispatchEvent(new Event("visibilitychange"));
  };
  afterEach(() => {
    Reflect.deleteProperty(document, "visibilityState");
    vi.useRealTimers();
  });

  it("asks nothing, and asks at once when the window shows again", async () => {
    vi.useFakeTimers();
    const native = installFake();
    const asks = () => native.callsOf("get_infloww_mode").length;
    render(<AutoWatchButton onAsk={() => undefined} />);
    expect(asks()).toBe(1);
    act(() => setVisibility("hidden"));
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(asks()).toBe(1);
    native.backing.inflowwMode = true;
    act(() => setVisibility("visible"));
    expect(asks()).toBe(2);
    await act(() => vi.advanceTimersByTimeAsync(1_500));
    expect(asks()).toBe(3);
    expect(screen.getByRole("button").textContent).toBe("Auto-watch is onwatching");
  });
});

/** The settings window's side of the dialog: a working record, stored whole through the store. */
function DialogHost({ autoSend, onSaved }: { autoSend: boolean; onSaved(record: Config): void }) {
  const [page, setPage] = useState<AutoWatchDialogPage>("consent");
  const [record, setRecord] = useState<Config>({ ...defaultConfig("http://127.0.0.1:8787"), autoSend, creatorId: "7" });
  const saveRecord = async (next: Config) => {
    const { saveConfigChanges } = await import("../../store");
    await saveConfigChanges(record, next);
    setRecord(next);
    onSaved(next);
  };
  return (
    <>
      <span data-testid="page">{page}</span>
      <AutoWatchDialog
        page={page}
        record={record}
        saveRecord={saveRecord}
        onPageChange={setPage}
        onClose={() => setPage("closed")}
      />
    </>
  );
}

const page = () => screen.getByTestId("page").textContent;
const storedAutoSend = (native: FakeNative) => (native.backing.store.get("config") as Config | undefined)?.autoSend;

describe("auto-watch consent dialog", () => {
  it.each([
    { name: "box clear, auto-send off", autoSend: false, tick: false, primary: "Turn on auto-watch", stored: undefined },
    { name: "box ticked, auto-send already on", autoSend: true, tick: true, primary: "Continue →", stored: undefined },
    { name: "box cleared, auto-send on", autoSend: true, tick: false, primary: "Turn on auto-watch", stored: false },
  ])("$name: turns auto-watch on, live mode off, and closes", async ({ autoSend, tick, primary, stored }) => {
    const native = installFake();
    render(<DialogHost autoSend={autoSend} onSaved={() => undefined} />);
    const box = screen.getByRole<HTMLInputElement>("checkbox", { name: "Also auto-send (press Enter for me)" });
    expect(box.checked).toBe(autoSend);
    if (box.checked !== tick) fireEvent.click(box);
    fireEvent.click(screen.getByRole("button", { name: primary }));
    await waitFor(() => expect(page()).toBe("closed"));
    expect(modeCalls(native)).toEqual(["set_infloww_mode=true", "set_live_mode=false"]);
    expect(storedAutoSend(native)).toBe(stored);
  });

  it.each([
    // Only a changed field is written: "Type only" leaves autoSend off as it was.
    { button: "Type only", autoSend: undefined },
    { button: "Yes, full autopilot", autoSend: true },
  ])("a newly ticked box asks for confirmation; \"$button\" stores autoSend $autoSend", async ({ button, autoSend }) => {
    const native = installFake();
    render(<DialogHost autoSend={false} onSaved={() => undefined} />);
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Continue →" }));
    await screen.findByRole("heading", { name: "Confirm full autopilot" });
    expect(page()).toBe("confirmAutoSend");
    expect(modeCalls(native)).toEqual(["set_infloww_mode=true", "set_live_mode=false"]);
    expect(storedAutoSend(native)).toBeUndefined();
    expect(screen.getByText("You can disable auto-send at any time from Advanced settings.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: button }));
    await waitFor(() => expect(page()).toBe("closed"));
    expect(storedAutoSend(native)).toBe(autoSend);
  });

  it("Cancel closes without changing anything", async () => {
    const native = installFake();
    render(<DialogHost autoSend={false} onSaved={() => undefined} />);
    expect(screen.getByText(/nothing leaves your computer without your final tap\./).textContent).toBe(
      "parleybird will read every new fan message and type a draft reply into the Infloww chat composer. You still press Enter to send it — nothing leaves your computer without your final tap.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(page()).toBe("closed");
    expect(native.calls).toHaveLength(0);
  });

  it("stays open with the reason when storing the record fails", async () => {
    installFake().on("store.merge", () => {
      throw new Error("disk full");
    });
    const onSaved = vi.fn();
    render(<DialogHost autoSend={true} onSaved={onSaved} />);
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Turn on auto-watch" }));
    await screen.findByText("failed — disk full");
    expect(page()).toBe("consent");
    expect(onSaved).not.toHaveBeenCalled();
  });
});

describe("auto-send switch", () => {
  function Host({ save }: { save(record: Config): Promise<void> }) {
    const [record, setRecord] = useState<Config>(defaultConfig("http://127.0.0.1:8787"));
    return (
      <AutoSendSwitch
        record={record}
        saveRecord={async (next) => {
          await save(next);
          setRecord(next);
        }}
      />
    );
  }

  it("stores the record with autoSend flipped, and shows a failed store", async () => {
    const save = vi.fn<(record: Config) => Promise<void>>().mockResolvedValueOnce().mockRejectedValueOnce(new Error("locked"));
    render(<Host save={save} />);
    expect(theSwitch().textContent).toBe("type only — you press Entermanual");
    fireEvent.click(theSwitch());
    await waitFor(() => expect(theSwitch().textContent).toBe("auto-send (skips your Enter)auto"));
    expect(save.mock.calls[0]?.[0].autoSend).toBe(true);
    fireEvent.click(theSwitch());
    await screen.findByText("failed — locked");
    expect(theSwitch().textContent).toBe("auto-send (skips your Enter)auto");
  });
});

describe("automation slider", () => {
  it.each([
    [0, "always asks for approval before sending. you press enter every time."],
    [5, "rarely auto-sends. only the safest, highest-confidence replies go on their own."],
    [20, "rarely auto-sends. only the safest, highest-confidence replies go on their own."],
    [25, "auto-sends some, asks on others. a balance between speed and oversight."],
    [45, "auto-sends some, asks on others. a balance between speed and oversight."],
    [50, "auto-sends most. asks before sending only on tricky messages (PPV, sensitive content)."],
    [75, "auto-sends almost everything. only flags PPV pitches and risky asks."],
    [95, "auto-sends almost everything. only flags PPV pitches and risky asks."],
    [100, "auto-sends every reply. zero clicks. you can still hit esc within 2 seconds to cancel."],
  ])("%i -> %s", (level, description) => {
    expect(describeAutomationLevel(level)).toBe(description);
  });

  it("shows the value and its description and reports moves as edits", () => {
    const onChange = vi.fn();
    const onCountdownChange = vi.fn();
    render(
      <AutomationSlider value={35} onChange={onChange} autoSend countdownSeconds={2} onCountdownChange={onCountdownChange} />,
    );
    expect(screen.getByText("35%")).toBeTruthy();
    expect(screen.getByText("manual ←→ auto-send")).toBeTruthy();
    expect(screen.getByText("auto-sends some, asks on others. a balance between speed and oversight.")).toBeTruthy();
    expect(screen.queryByText(/applies only once auto-send is on/)).toBeNull();
    fireEvent.change(screen.getByRole("slider", { name: "automation level" }), { target: { value: "80" } });
    expect(onChange).toHaveBeenCalledWith(80);
    const seconds = screen.getByRole("spinbutton", { name: "seconds to cancel before sending" });
    fireEvent.change(seconds, { target: { value: "9" } });
    expect(onCountdownChange).toHaveBeenLastCalledWith(5);
  });

  it("says the level waits for auto-send while it is off", () => {
    render(<AutomationSlider value={50} onChange={vi.fn()} autoSend={false} countdownSeconds={2} onCountdownChange={vi.fn()} />);
    expect(screen.getByText("the level applies only once auto-send is on. until then nothing sends.")).toBeTruthy();
  });
});

describe("the send countdown", () => {
  it("shows the seconds the core counts down, cancels on a click, and goes once it is over", async () => {
    const native = installFake();
    render(<SendCountdownBar />);
    expect(screen.queryByRole("status")).toBeNull();
    act(() => native.emit("send://countdown", { secondsLeft: 2 }));
    expect(screen.getByRole("status").textContent).toBe("sending in 2… esc to cancelcancel");
    act(() => native.emit("send://countdown", { secondsLeft: 1 }));
    fireEvent.click(screen.getByRole("button", { name: "cancel" }));
    await waitFor(() => expect(native.callsOf("cancel_send")).toEqual([{}]));
    act(() => native.emit("send://countdown", { secondsLeft: null }));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
