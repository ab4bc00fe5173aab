import { afterEach, describe, expect, it, vi } from "vitest";
import { missingNativeSide, NO_NATIVE_SIDE, transport } from "./bridge";

const withChannel = { qt: { webChannelTransport: {} }, QWebChannel: function () {} } as unknown as Window;
const plainPage = {} as Window;

afterEach(() => {
  vi.unstubAllEnvs();
});

describe("a page without the app's web channel", () => {
  it.each<[string, Window, boolean, string | null]>([
    ["inside the app, built", withChannel, false, null],
    ["inside the app, dev server", withChannel, true, null],
    ["in a plain browser, dev server or tests", plainPage, true, null],
    ["in a plain browser, built", plainPage, false, NO_NATIVE_SIDE],
  ])("%s", (_name, win, devBuild, problem) => {
    expect(missingNativeSide(win, devBuild)).toBe(problem);
  });

  it("in a built page gets a transport that refuses every call instead of the fake", async () => {
    vi.stubEnv("DEV", false);
    await expect(transport().call("store.load", {})).rejects.toThrow(NO_NATIVE_SIDE);
    await expect(transport().call("paste_text", { text: "hi", alsoSend: false })).rejects.toThrow(NO_NATIVE_SIDE);
  });
});
