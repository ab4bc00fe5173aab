import { describe, expect, it } from "vitest";
import { eagerWrappers } from "./eagerModuleWrappers";

const helper =
  "var __commonJSMin = (cb, mod) => () => (mod || (cb((mod = { exports: {} }).exports, mod, mod.exports), cb = null), mod.exports);\n";

describe("eagerWrappers", () => {
  it.each([
    ["one parameter", "var a = /* @__PURE__ */ __commonJSMin(((exports) => {", "var a = /* @__PURE__ */ __commonJSMin((function (exports) {"],
    ["two parameters", "__commonJSMin(((exports, module) => {", "__commonJSMin((function (exports, module) {"],
    ["no parameter", "__commonJSMin((() => {", "__commonJSMin((function () {"],
    ["an arrow that is no wrapper", "list.map(((item) => {", "list.map(((item) => {"],
  ])("%s", (_case, code, expected) => {
    expect(eagerWrappers(code)).toBe(expected);
  });

  it("leaves what the modules export as it was", () => {
    const bundle =
      helper +
      "var require_a = __commonJSMin(((exports) => { exports.twice = (n) => n * 2; }));\n" +
      "var require_b = __commonJSMin(((exports, module) => { module.exports = { value: require_a().twice(21) }; }));\n" +
      "return require_b();";
    const rewritten = eagerWrappers(bundle);
    expect(rewritten.match(/__commonJSMin\(\(function/g)).toHaveLength(2);
    expect(new Function(rewritten)()).toEqual(new Function(bundle)());
    expect(new Function(rewritten)()).toEqual({ value: 42 });
  });
});
