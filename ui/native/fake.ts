import { errorText, NativeError } from "./errors";
import type {
  CallArgs,
  CallName,
  CallResult,
  CredentialEntry,
  EventMap,
  EventName,
  HttpRequest,
  HttpResponse,
} from "./protocol";
import { EventHub, type Transport } from "./transport";

// An in-memory stand-in for the native side: used by tests, and by `npm run dev` in a plain browser.

/** What the native process holds once for both windows: give two fakes the same backing to act as two windows. */
export interface FakeBacking {
  store: Map<string, unknown>;
  /** The settings file as last saved (JSON text), or null while nothing has been saved. */
  file: string | null;
  credentials: Map<CredentialEntry, string>;
  clipboard: string | null;
  liveMode: boolean;
  inflowwMode: boolean;
}

export function createFakeBacking(): FakeBacking {
  return { store: new Map(), file: null, credentials: new Map(), clipboard: null, liveMode: false, inflowwMode: false };
}

export interface FakeCall {
  name: string;
  args: Record<string, unknown>;
}

export type FakeHandler<N extends CallName> = (args: CallArgs<N>) => CallResult<N> | Promise<CallResult<N>>;
type AnyHandler = (args: Record<string, unknown>) => unknown;

// Values cross the real bridge as JSON, so the fake hands out copies, never the caller's own objects.
function jsonCopy<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T);
}

async function fetchThroughWindow(request: HttpRequest): Promise<HttpResponse> {
  const response = await globalThis.fetch(request.url, {
    method: request.method,
    headers: request.headers,
    body: request.body,
  });
  const headers: Record<string, string> = {};
  response.headers.forEach((value, name) => {
    headers[name] = value;
  });
  return { status: response.status, statusText: response.statusText, headers, body: await response.text() };
}

export interface FakeOptions {
  label?: string;
  backing?: FakeBacking;
  version?: string;
  /** What app.getServiceOrigin answers; the local service's address unless a test names another. */
  serviceOrigin?: string;
}

export class FakeNative implements Transport {
  readonly label: string;
  readonly backing: FakeBacking;
  /** Every request in the order it was made. */
  readonly calls: FakeCall[] = [];
  private readonly hub = new EventHub();
  private readonly scripted = new Map<string, AnyHandler>();
  private readonly defaults: Map<string, AnyHandler>;

  constructor(options: FakeOptions = {}) {
    this.label = options.label ?? "panel";
    this.backing = options.backing ?? createFakeBacking();
    this.defaults = this.defaultHandlers(options.version ?? "0.18.3", options.serviceOrigin ?? "http://127.0.0.1:8787");
  }

  /** Scripts the answer to one name (a thrown error or rejected promise becomes the error text). */
  on<N extends CallName>(name: N, handler: FakeHandler<N>): this {
    this.scripted.set(name, handler as unknown as AnyHandler);
    return this;
  }

  /** The arguments of every request made under one name. */
  callsOf(name: CallName): Record<string, unknown>[] {
    return this.calls.filter((c) => c.name === name).map((c) => c.args);
  }

  /** Delivers an event to this window's listeners, as the native side would. */
  emit<E extends EventName>(event: E, payload: EventMap[E]): void {
    this.hub.deliver(event, jsonCopy(payload));
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    return this.hub.listen(event, handler);
  }

  async call(name: string, args: object): Promise<unknown> {
    const copy = jsonCopy(args) as Record<string, unknown>;
    this.calls.push({ name, args: copy });
    const handler = this.scripted.get(name) ?? this.defaults.get(name);
    // Answers always arrive later, as over the real channel.
    await Promise.resolve();
    if (!handler) throw new NativeError(`unknown command: ${name}`);
    try {
      return jsonCopy(await handler(copy));
    } catch (error) {
      throw error instanceof NativeError ? error : new NativeError(errorText(error));
    }
  }

  private defaultHandlers(version: string, serviceOrigin: string): Map<string, AnyHandler> {
    const b = this.backing;
    const key = (args: Record<string, unknown>) => String(args.key);
    const entry = (args: Record<string, unknown>) => args.entry as CredentialEntry;
    const table: Record<string, AnyHandler> = {
      open_settings: () => null,
      hide_panel: () => null,
      trigger_panel: (args) => {
        const selection = typeof args.selection === "string" ? args.selection : "";
        this.emit("panel://open", { selection, source: "manual" });
        return null;
      },
      suggest_for_current_infloww: () => {
        this.emit("panel://open", { selection: "hey are you there?", source: "infloww-manual" });
        return null;
      },
      read_infloww_fan_line: () => "hey are you there?",
      capture_selection: () => b.clipboard ?? "",
      paste_text: (args) => (args.alsoSend === true && typeof args.sendDelayMs === "number" && args.sendDelayMs > 0 ? "sent" : null),
      cancel_send: () => false,
      set_live_mode: (args) => {
        b.liveMode = args.enabled === true;
        return null;
      },
      get_live_mode: () => b.liveMode,
      note_self_reply: () => null,
      set_infloww_mode: (args) => {
        b.inflowwMode = args.enabled === true;
        return null;
      },
      get_infloww_mode: () => b.inflowwMode,
      check_accessibility: () => true,
      open_accessibility_settings: () => null,
      focus_infloww: () => null,
      probe_infloww: () => "",

      "clipboard.readText": () => b.clipboard,
      "clipboard.writeText": (args) => {
        b.clipboard = String(args.text);
        return null;
      },
      "store.load": () => null,
      "store.get": (args) => (b.store.has(key(args)) ? b.store.get(key(args)) : null),
      "store.set": (args) => {
        b.store.set(key(args), jsonCopy(args.value));
        return null;
      },
      "store.merge": (args) => {
        const before = b.store.get(key(args));
        const kept = typeof before === "object" && before !== null && !Array.isArray(before) ? before : {};
        const removed = args.remove as string[];
        const merged = Object.fromEntries(
          Object.entries({ ...kept, ...(args.set as object) }).filter(([name]) => !removed.includes(name)),
        );
        b.store.set(key(args), merged);
        b.file = JSON.stringify(Object.fromEntries(b.store));
        return merged;
      },
      "store.has": (args) => b.store.has(key(args)),
      "store.delete": (args) => b.store.delete(key(args)),
      "store.clear": () => {
        b.store.clear();
        return null;
      },
      "store.reset": () => {
        b.store.clear();
        return null;
      },
      "store.reload": () => {
        b.store = new Map(Object.entries(b.file === null ? {} : (JSON.parse(b.file) as object)));
        return null;
      },
      "store.save": () => {
        b.file = JSON.stringify(Object.fromEntries(b.store));
        return null;
      },
      "store.keys": () => [...b.store.keys()],
      "store.values": () => [...b.store.values()],
      "store.entries": () => [...b.store.entries()],
      "store.length": () => b.store.size,
      "credentials.get": (args) => b.credentials.get(entry(args)) ?? null,
      "credentials.set": (args) => {
        b.credentials.set(entry(args), String(args.secret));
        return null;
      },
      "credentials.delete": (args) => {
        b.credentials.delete(entry(args));
        return null;
      },
      "http.fetch": (args) => fetchThroughWindow(args as unknown as HttpRequest),
      "updater.check": () => null,
      "updater.downloadAndInstall": () => {
        this.emit("updater://download", { event: "Started", contentLength: null });
        this.emit("updater://download", { event: "Finished" });
        return null;
      },
      "app.getName": () => "parleybird",
      "app.getVersion": () => version,
      "app.getIdentifier": () => "ai.parleybird.app",
      "app.getServiceOrigin": () => serviceOrigin,
      "process.exit": () => null,
      "process.relaunch": () => null,
      "opener.openUrl": () => null,
    };
    for (const op of ["startDragging", "show", "hide", "setFocus", "center", "close", "setPosition", "setSize"]) {
      table[`window.${op}`] = () => null;
    }
    table["window.isVisible"] = () => true;
    table["window.isFocused"] = () => true;
    return new Map(Object.entries(table));
  }
}
