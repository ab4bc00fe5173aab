import { act, cleanup } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import { installFake, type FakeNative } from "../../native";
import { startServiceStub, type ServiceStub } from "./serviceStub";

export interface SettingsTestEnv {
  /** The drafting service on loopback, emptied before each test. */
  stub: ServiceStub;
  /** A fresh in-memory native side for each test. */
  fake: FakeNative;
}

/** The names of the self-reply reports and pastes a fake received, in order. */
export function pasteSteps(fake: FakeNative): string[] {
  return fake.calls.map((c) => c.name).filter((name) => name === "note_self_reply" || name === "paste_text");
}

/** Two clicks that land before the page re-renders, as the halves of a real double click can. */
export function doubleClick(element: HTMLElement): void {
  act(() => {
    element.click();
    element.click();
  });
}

/** Registers the hooks every settings component test needs and hands out what they set up. */
export function settingsTestEnv(): SettingsTestEnv {
  const env = {} as SettingsTestEnv;
  beforeAll(async () => {
    env.stub = await startServiceStub();
  });
  afterAll(() => env.stub.close());
  beforeEach(() => {
    env.stub.reset();
    env.fake = installFake({ label: "settings" });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });
  return env;
}
