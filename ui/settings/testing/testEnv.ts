import { cleanup } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import { installFake, type FakeNative } from "../../native";
import { startServiceStub, type ServiceStub } from "./serviceStub";

export interface SettingsTestEnv {
  /** The drafting service on loopback, emptied before each test. */
  stub: ServiceStub;
  /** A fresh in-memory native side for each test. */
  fake: FakeNative;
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
