// @vitest-environment node
import { describe, expect, it } from "vitest";
import { invoke, listen } from "./commands";
import { installFake } from "./bridge";
import { kvStore } from "./facilities";
import type { PanelOpenPayload } from "./protocol";

describe("the in-memory native side", () => {
  it("answers names outside the capability list as the shell does", async () => {
    const fake = installFake();
    await expect(fake.call("globalShortcut.register", {})).rejects.toThrow("unknown command: globalShortcut.register");
  });

  it("hands out copies, as values crossing the bridge are JSON", async () => {
    installFake();
    const record = { creatorId: "a", list: [1] };
    await kvStore.set("config", record);
    record.list.push(2);
    const read = (await kvStore.get("config")) as typeof record;
    read.creatorId = "changed";
    expect(await kvStore.get("config")).toEqual({ creatorId: "a", list: [1] });
  });

  it("scripts answers, records calls and fires events", async () => {
    const fake = installFake().on("paste_text", (args) => {
      if (args.alsoSend) throw new Error("osascript failed: denied");
      return null;
    });
    const opened: PanelOpenPayload[] = [];
    const stop = listen("panel://open", (payload) => opened.push(payload));

    await invoke("paste_text", { text: "hi", alsoSend: false });
    await expect(invoke("paste_text", { text: "hi", alsoSend: true })).rejects.toThrow("osascript failed: denied");
    await invoke("trigger_panel");
    stop();
    fake.emit("panel://open", { selection: "late", source: "tray" });

    expect(fake.callsOf("paste_text")).toEqual([
      { text: "hi", alsoSend: false },
      { text: "hi", alsoSend: true },
    ]);
    expect(opened).toEqual([{ selection: "", source: "manual" }]);
  });
});
