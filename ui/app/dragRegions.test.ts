import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFake, type FakeNative } from "../native";
import { installDragRegions, startsWindowDrag } from "./dragRegions";

let fake: FakeNative;
let remove: () => void;
beforeEach(() => {
  fake = installFake();
  document.body.innerHTML = `
    <header class="drag" id="header">
      <span id="title">parleybird</span>
      <button id="close"><span id="close-icon">x</span></button>
      <div class="no-drag" id="menu"><span id="menu-item">creator</span></div>
      <input id="field" />
    </header>
    <main id="content"><span id="text">draft</span></main>`;
  remove = installDragRegions();
});
afterEach(() => remove());

const byId = (id: string) => document.getElementById(id);

describe("drag regions", () => {
  it.each([
    ["header", true],
    ["title", true],
    ["close", false],
    ["close-icon", false],
    ["menu-item", false],
    ["field", false],
    ["text", false],
  ])("a press on #%s moves the window: %j", (id, drags) => {
    expect(startsWindowDrag(byId(id))).toBe(drags);
  });

  it("starts dragging on a left press in the region only", async () => {
    const press = (id: string, init: MouseEventInit = {}) =>
      byId(id)?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1, ...init }));
    press("title");
    press("title", { button: 2 });
    press("title", { detail: 2 });
    press("close");
    press("text");
    await Promise.resolve();
    expect(fake.callsOf("window.startDragging")).toEqual([{}]);
  });
});
