import { NativeError } from "./errors";
import { FakeNative, type FakeOptions } from "./fake";
import type { CallArgs, CallName, CallResult } from "./protocol";
import type { Transport } from "./transport";
import { createWebChannelTransport, hasWebChannel } from "./webChannel";

/** How a wrapper reaches its window's native side; looked up per call so tests can swap it. */
export type Link = () => Transport;

let current: Transport | null = null;

function fakeLabelFromAddress(): string {
  return /^#\/?settings$/.test(window.location.hash) ? "settings" : "panel";
}

export const NO_NATIVE_SIDE =
  "parleybird cannot reach its app: this page runs without the app's web channel, so nothing can be stored or pasted";

/**
 * Why this page cannot reach its native side, or null when it can. The in-memory fake stands in
 * only in tests and `npm run dev`: a built page that silently ran on it would store nothing.
 */
export function missingNativeSide(win: Window, devBuild: boolean = import.meta.env.DEV): string | null {
  return hasWebChannel(win) || devBuild ? null : NO_NATIVE_SIDE;
}

// Every request fails with the reason; no event ever arrives.
function unreachable(reason: string): Transport {
  return {
    call: () => Promise.reject(new NativeError(reason)),
    listen: () => () => undefined,
  };
}

/** This window's transport: the web channel inside the shell; in tests and `npm run dev`, the in-memory fake. */
export function transport(): Transport {
  if (!current) {
    const missing = missingNativeSide(window);
    if (missing !== null) current = unreachable(missing);
    else if (hasWebChannel(window)) current = createWebChannelTransport(window);
    else current = new FakeNative({ label: fakeLabelFromAddress() });
  }
  return current;
}

/** Replaces this window's transport (tests); returns it for chaining. */
export function setTransport<T extends Transport>(next: T): T {
  current = next;
  return next;
}

/** Installs a fresh in-memory fake as this window's transport and returns it for scripting. */
export function installFake(options: FakeOptions = {}): FakeNative {
  return setTransport(new FakeNative(options));
}

type ArgsParam<N extends CallName> = Record<string, never> extends CallArgs<N> ? [args?: CallArgs<N>] : [args: CallArgs<N>];

/** One typed request over a link. */
export function request<N extends CallName>(link: Link, name: N, ...args: ArgsParam<N>): Promise<CallResult<N>> {
  return link().call(name, args[0] ?? {}) as Promise<CallResult<N>>;
}
