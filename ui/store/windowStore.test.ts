// @vitest-environment node
import { describe, expect, it } from "vitest";
import { installFake } from "../native";
import { loadConfig, saveConfigChanges } from ".";

describe("the window's settings operations", () => {
  it("open the store once per native connection", async () => {
    const first = installFake();
    await Promise.all([loadConfig(), loadConfig()]);
    const record = await loadConfig();
    await saveConfigChanges(record, { ...record, creatorId: "c" });
    expect(first.callsOf("store.load")).toHaveLength(1);

    const second = installFake().on("store.load", () => {
      throw new Error("settings.json is corrupt");
    });
    await expect(loadConfig()).rejects.toThrow("settings.json is corrupt");
    expect(second.callsOf("store.load")).toHaveLength(1);
    expect(first.callsOf("store.load")).toHaveLength(1);
  });
});
