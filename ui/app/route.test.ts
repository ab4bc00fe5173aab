// @vitest-environment node
import { describe, expect, it } from "vitest";
import { checksForUpdateAtStart, contentOfRoute, routeFromHash } from "./route";

describe("routing by the address fragment", () => {
  it.each([
    ["#/settings", "settings", false],
    ["#settings", "settings", false],
    ["#/panel", "panel", true],
    ["#panel", "panel", true],
    ["#", "panel", true],
    ["", "panel", true],
    ["#/", "panel", true],
    ["#/other", "panel", false],
    ["#//settings", "panel", false],
    ["#/settings/", "panel", false],
  ])("%j shows the %s and checks for an update: %j", (hash, content, checks) => {
    const route = routeFromHash(hash);
    expect(contentOfRoute(route)).toBe(content);
    expect(checksForUpdateAtStart(route)).toBe(checks);
  });
});
