// @vitest-environment node
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFake, type FakeNative } from "../native";
import { scheduleStartupUpdate } from "./startupUpdate";

const UPDATE = { version: "0.19.0", currentVersion: "0.18.3", notes: "fixes", pubDate: null };

let fake: FakeNative;
let warn: ReturnType<typeof vi.spyOn>;
beforeAll(async () => {
  await Promise.all([import("../native/updater"), import("../native/process")]);
});
beforeEach(() => {
  fake = installFake();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});
afterEach(() => {
  vi.useRealTimers();
});

const settle = () => new Promise<void>((resolve) => setImmediate(resolve));
const names = () => fake.calls.map((c) => c.name);

describe("update check at start", () => {
  it("checks 4 s after start, installs silently and relaunches", async () => {
    fake.on("updater.check", () => UPDATE);
    scheduleStartupUpdate("panel");
    await vi.advanceTimersByTimeAsync(3999);
    expect(names()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    await vi.waitFor(() =>
      expect(names()).toEqual(["updater.check", "updater.downloadAndInstall", "process.relaunch"]),
    );
    expect(warn).not.toHaveBeenCalled();
  });

  it("stops when there is no update", async () => {
    scheduleStartupUpdate("panel");
    await vi.advanceTimersByTimeAsync(4000);
    await settle();
    await vi.waitFor(() => expect(names()).toEqual(["updater.check"]));
    await settle();
    expect(names()).toEqual(["updater.check"]);
  });

  it("stays silent in a build without an update channel", async () => {
    fake.on("updater.check", () => Promise.reject(new Error("updates are not set up for this build")));
    scheduleStartupUpdate("panel");
    await vi.advanceTimersByTimeAsync(4000);
    await vi.waitFor(() => expect(names()).toEqual(["updater.check"]));
    await settle();
    expect(warn).not.toHaveBeenCalled();
  });

  it.each<[string, (f: FakeNative) => void]>([
    ["check", (f) => f.on("updater.check", () => Promise.reject(new Error("endpoint unreachable")))],
    ["install", (f) => f.on("updater.check", () => UPDATE).on("updater.downloadAndInstall", () => Promise.reject(new Error("endpoint unreachable")))],
    ["relaunch", (f) => f.on("updater.check", () => UPDATE).on("process.relaunch", () => Promise.reject(new Error("endpoint unreachable")))],
  ])("a failing %s only warns on the console", async (_name, script) => {
    script(fake);
    scheduleStartupUpdate("panel");
    await vi.advanceTimersByTimeAsync(4000);
    await vi.waitFor(() => expect(warn).toHaveBeenCalledTimes(1));
    const [text, error] = warn.mock.calls[0] as [string, Error];
    expect(text).toBe("auto-update check failed:");
    expect(error.message).toBe("endpoint unreachable");
  });

  it.each([["settings"], ["other"]])("does not run for the route %j", async (route) => {
    scheduleStartupUpdate(route);
    await vi.advanceTimersByTimeAsync(10000);
    expect(names()).toEqual([]);
  });

  it("is cancelled when the page goes away first", async () => {
    const cancel = scheduleStartupUpdate("panel");
    await vi.advanceTimersByTimeAsync(3000);
    cancel();
    await vi.advanceTimersByTimeAsync(10000);
    expect(names()).toEqual([]);
  });
});
