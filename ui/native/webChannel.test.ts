// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { NativeError } from "./errors";
import { createWebChannelTransport, hasWebChannel } from "./webChannel";

// Stands in for Qt's qwebchannel.js: the connection completes when the test says so.
function fakeQtPage() {
  const sent: [number, string, object][] = [];
  const answered: ((id: number, ok: boolean, value: unknown) => void)[] = [];
  const events: ((name: string, payload: unknown) => void)[] = [];
  const pb = {
    call: (id: number, name: string, args: object) => sent.push([id, name, args]),
    answered: { connect: (fn: (id: number, ok: boolean, value: unknown) => void) => answered.push(fn) },
    event: { connect: (fn: (name: string, payload: unknown) => void) => events.push(fn) },
    label: "panel",
  };
  let connect: (objects: { pb?: typeof pb }) => void = () => {};
  const QWebChannel = vi.fn(function (this: unknown, _t: unknown, init: (c: { objects: { pb?: typeof pb } }) => void) {
    connect = (objects) => init({ objects });
  });
  const win = { qt: { webChannelTransport: {} }, QWebChannel } as unknown as Window;
  return {
    win,
    sent,
    QWebChannel,
    connect: (withPb = true) => connect(withPb ? { pb } : {}),
    answer: (id: number, ok: boolean, value: unknown) => answered.forEach((fn) => fn(id, ok, value)),
    event: (name: string, payload: unknown) => events.forEach((fn) => fn(name, payload)),
  };
}

describe("web channel transport", () => {
  it.each([
    [{ qt: { webChannelTransport: {} }, QWebChannel: () => {} }, true],
    [{ qt: { webChannelTransport: {} } }, false],
    [{ QWebChannel: () => {} }, false],
    [{}, false],
  ])("page %# has a web channel: %j", (win, expected) => {
    expect(hasWebChannel(win as unknown as Window)).toBe(expected);
  });

  it("queues requests until connected and routes each answer to its request", async () => {
    const page = fakeQtPage();
    const transport = createWebChannelTransport(page.win);
    const first = transport.call("get_live_mode", {});
    const second = transport.call("paste_text", { text: "hi", alsoSend: false });
    expect(page.sent).toEqual([]);

    page.connect();
    expect(page.QWebChannel).toHaveBeenCalledTimes(1);
    expect(page.sent).toEqual([
      [1, "get_live_mode", {}],
      [2, "paste_text", { text: "hi", alsoSend: false }],
    ]);
    const third = transport.call("read_infloww_fan_line", {});
    expect(page.sent[2]).toEqual([3, "read_infloww_fan_line", {}]);

    page.answer(2, false, "osascript failed: no such file");
    page.answer(3, true, "hey");
    page.answer(1, true, true);
    page.answer(1, true, false); // a second answer to one request is ignored
    await expect(first).resolves.toBe(true);
    await expect(second).rejects.toEqual(new NativeError("osascript failed: no such file"));
    await expect(third).resolves.toBe("hey");
  });

  it("delivers events to listeners until they unlisten", () => {
    const page = fakeQtPage();
    const transport = createWebChannelTransport(page.win);
    page.connect();
    const seen: unknown[] = [];
    const stop = transport.listen("panel://open", (payload) => seen.push(payload));
    transport.listen("live://state-changed", () => seen.push("other"));
    page.event("panel://open", { selection: "a", source: "tray" });
    stop();
    page.event("panel://open", { selection: "b", source: "tray" });
    expect(seen).toEqual([{ selection: "a", source: "tray" }]);
  });

  it("fails every request when the page has no bridge object", async () => {
    const page = fakeQtPage();
    const transport = createWebChannelTransport(page.win);
    const queued = transport.call("get_live_mode", {});
    page.connect(false);
    await expect(queued).rejects.toThrow("native bridge object missing");
    await expect(transport.call("get_live_mode", {})).rejects.toThrow("native bridge object missing");
  });
});
