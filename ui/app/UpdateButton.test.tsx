import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFake, type FakeNative, type UpdateInfo, type UpdaterDownloadEvent } from "../native";
import { UpdateButton } from "./UpdateButton";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const UPDATE: UpdateInfo = { version: "0.19.0", currentVersion: "0.18.3", notes: null, pubDate: null };

let fake: FakeNative;
beforeAll(async () => {
  // Loaded once up front, so that the button's on-demand imports resolve without real waiting.
  await Promise.all([import("../native/updater"), import("../native/process"), import("../native/appInfo")]);
});
beforeEach(() => {
  fake = installFake({ version: "0.18.3" });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const button = () => screen.getByRole("button");

async function showButton() {
  render(<UpdateButton />);
  await screen.findByText("v0.18.3 · check for update");
}

/** Lets every pending promise run; timers are faked only for setTimeout, so setImmediate still runs. */
async function settle() {
  await act(() => new Promise<void>((resolve) => setImmediate(resolve)));
}

describe("UpdateButton", () => {
  it("shows the version, then up to date for 1.8 s, then the version again", async () => {
    const check = deferred<UpdateInfo | null>();
    fake.on("updater.check", () => check.promise);
    await showButton();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });

    fireEvent.click(button());
    expect(button().textContent).toBe("checking...");
    expect(button()).toHaveProperty("disabled", true);

    await act(async () => check.resolve(null));
    await settle();
    expect(button().textContent).toBe("up to date ✓");
    expect(button()).toHaveProperty("disabled", false);

    await act(() => vi.advanceTimersByTimeAsync(1799));
    expect(button().textContent).toBe("up to date ✓");
    await act(() => vi.advanceTimersByTimeAsync(1));
    await settle();
    expect(button().textContent).toBe("v0.18.3 · check for update");
    expect(fake.callsOf("app.getVersion")).toHaveLength(2);
  });

  it.each<[string, number | null, number[], string[]]>([
    ["a known length", 1024, [512, 256, 1024], ["downloading 50%", "downloading 75%", "downloading 100%"]],
    ["no length", null, [512, 512], ["downloading 0%", "downloading 0%"]],
    ["a length of 0", 0, [10], ["downloading 0%"]],
    ["rounding", 3, [1, 1], ["downloading 33%", "downloading 67%"]],
  ])("downloads with %s, installs and relaunches", async (_name, contentLength, chunks, texts) => {
    const install = deferred<null>();
    fake.on("updater.check", () => UPDATE).on("updater.downloadAndInstall", () => install.promise);
    await showButton();

    fireEvent.click(button());
    await screen.findByText("updating to v0.19.0...");
    expect(button()).toHaveProperty("disabled", true);

    const emit = (event: UpdaterDownloadEvent) => act(() => fake.emit("updater://download", event));
    await emit({ event: "Started", contentLength });
    expect(button().textContent).toBe("updating to v0.19.0...");
    for (const [i, chunkLength] of chunks.entries()) {
      await emit({ event: "Progress", chunkLength });
      expect(button().textContent).toBe(texts[i]);
    }
    await emit({ event: "Finished" });
    expect(button().textContent).toBe("installed — relaunching");
    expect(fake.callsOf("process.relaunch")).toHaveLength(0);

    await act(async () => install.resolve(null));
    await vi.waitFor(() => expect(fake.callsOf("process.relaunch")).toHaveLength(1));
    expect(button()).toHaveProperty("disabled", true);
  });

  it.each<[string, (fake: FakeNative) => void]>([
    ["the check", (f) => f.on("updater.check", () => Promise.reject(new Error("x".repeat(30) + "y".repeat(15))))],
    [
      "the installation",
      (f) => f.on("updater.check", () => UPDATE).on("updater.downloadAndInstall", () => Promise.reject(new Error("x".repeat(30) + "bad signature"))),
    ],
    ["the relaunch", (f) => f.on("updater.check", () => UPDATE).on("process.relaunch", () => Promise.reject(new Error("x".repeat(31))))],
  ])("shows a failure of %s cut to 30 characters and can be pressed again", async (_name, script) => {
    script(fake);
    await showButton();
    fireEvent.click(button());
    await screen.findByText(`error: ${"x".repeat(30)}`);
    expect(button()).toHaveProperty("disabled", false);

    fake.on("updater.check", () => null);
    fireEvent.click(button());
    await screen.findByText("up to date ✓");
  });

  it("says so, whole, in a build without an update channel", async () => {
    fake.on("updater.check", () => Promise.reject(new Error("updates are not set up for this build")));
    await showButton();
    fireEvent.click(button());
    await screen.findByText("updates are not set up for this build");
    expect(fake.callsOf("updater.downloadAndInstall")).toHaveLength(0);
  });

  it("keeps the version part empty until the version is known", async () => {
    const version = deferred<string>();
    fake.on("app.getVersion", () => version.promise);
    render(<UpdateButton />);
    expect(button().textContent).toBe("v · check for update");
    await act(async () => version.resolve("1.2.3"));
    await screen.findByText("v1.2.3 · check for update");
  });

  it("stays busy when the version answer arrives during an install, so a second click installs nothing", async () => {
    const version = deferred<string>();
    const install = deferred<null>();
    fake.on("app.getVersion", () => version.promise);
    fake.on("updater.check", () => UPDATE).on("updater.downloadAndInstall", () => install.promise);
    render(<UpdateButton />);
    fireEvent.click(button());
    await screen.findByText("updating to v0.19.0...");
    await act(async () => version.resolve("0.18.3"));
    await settle();
    expect(button().textContent).toBe("updating to v0.19.0...");
    expect(button()).toHaveProperty("disabled", true);
    fireEvent.click(button());
    await act(async () => {
      fake.emit("updater://download", { event: "Finished" });
      install.resolve(null);
    });
    await screen.findByText("installed — relaunching");
    expect(fake.callsOf("updater.check")).toHaveLength(1);
    expect(fake.callsOf("updater.downloadAndInstall")).toHaveLength(1);
  });

  it("returns to idle after up to date even when the version cannot be read", async () => {
    await showButton();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fake.on("app.getVersion", () => Promise.reject(new Error("no app information")));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    fireEvent.click(button());
    await settle();
    expect(button().textContent).toBe("up to date ✓");
    await act(() => vi.advanceTimersByTimeAsync(1800));
    await settle();
    expect(button().textContent).toBe("v0.18.3 · check for update");
    expect(button()).toHaveProperty("disabled", false);
    expect(warn).toHaveBeenCalled();
  });
});
