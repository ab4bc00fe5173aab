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

/** This window's transport: the web channel inside the shell, the in-memory fake in a plain browser. */
export function transport(): Transport {
  if (!current) {
    current = hasWebChannel(window)
      ? createWebChannelTransport(window)
      : new FakeNative({ label: fakeLabelFromAddress() });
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
