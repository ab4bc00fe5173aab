import type { Plugin } from "vite";

// The bundler wraps each CommonJS module (React, React DOM, the scheduler) in a
// parenthesised arrow function so that engines compile it eagerly. The engine inside
// QtWebEngine 6.4 (Chromium 102) gives that hint only to `(function`: it pre-parses the
// arrows, then parses React DOM's ~180 KB body a second time when the page runs it.
// Written as function expressions they are compiled once; the settings page's script
// went from about 60 + 90 ms to 30 + 25 ms (compile + run) on a cold start.
const WRAPPER_HEAD = /__commonJSMin\(\(\(([\w$,\s]*)\) => \{/g;

/** The chunk's module wrappers as parenthesised function expressions; nothing else changes. */
export function eagerWrappers(code: string): string {
  return code.replace(WRAPPER_HEAD, (_head, params: string) => `__commonJSMin((function (${params}) {`);
}

/**
 * Rewrites the wrappers before minification. A wrapper's body never uses `this` or
 * `arguments` of its own (it is CommonJS module code), so an arrow and a function behave alike.
 */
export function eagerModuleWrappers(): Plugin {
  return {
    name: "parleybird-eager-module-wrappers",
    apply: "build",
    renderChunk(code) {
      const rewritten = eagerWrappers(code);
      return rewritten === code ? null : { code: rewritten, map: null };
    },
  };
}
