import { describe, expect, it } from "vitest";
import { routeFromHash } from "./route";

describe("routeFromHash", () => {
  it.each([
    ["#/settings", "settings"],
    ["#settings", "settings"],
    ["#/panel", "panel"],
    ["#panel", "panel"],
    ["#", "panel"],
    ["", "panel"],
    ["#/other", "other"],
  ])("%j gives %j", (hash, route) => {
    expect(routeFromHash(hash)).toBe(route);
  });
});
