import { NativeError } from "./errors";
import { EventHub, type Transport } from "./transport";

// The parts of Qt's qwebchannel.js that this module uses; the shell injects the script into every page.
interface QtSignal<Args extends unknown[]> {
  connect(handler: (...args: Args) => void): void;
}

interface PbObject {
  call(id: number, name: string, args: object): void;
  answered: QtSignal<[id: number, ok: boolean, value: unknown]>;
  event: QtSignal<[name: string, payload: unknown]>;
  label: string;
}

interface QWebChannelConstructor {
  new (transport: unknown, init: (channel: { objects: { pb?: PbObject } }) => void): unknown;
}

declare global {
  interface Window {
    qt?: { webChannelTransport?: unknown };
    QWebChannel?: QWebChannelConstructor;
  }
}

export function hasWebChannel(win: Window): boolean {
  return win.qt?.webChannelTransport !== undefined && typeof win.QWebChannel === "function";
}

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

/** The transport over the window's QWebChannel: connects once, queues requests until connected. */
export function createWebChannelTransport(win: Window): Transport {
  const QWebChannel = win.QWebChannel;
  const channelTransport = win.qt?.webChannelTransport;
  if (!QWebChannel || channelTransport === undefined) throw new Error("no web channel in this page");

  const hub = new EventHub();
  const pending = new Map<number, Pending>();
  let queued: { id: number; name: string; args: object }[] = [];
  let pb: PbObject | null = null;
  let broken: NativeError | null = null;
  let nextId = 1;

  new QWebChannel(channelTransport, (channel) => {
    const object = channel.objects.pb;
    if (!object) {
      broken = new NativeError("native bridge object missing from the web channel");
      for (const entry of pending.values()) entry.reject(broken);
      pending.clear();
      queued = [];
      return;
    }
    object.answered.connect((id, ok, value) => {
      const entry = pending.get(id);
      if (!entry) return;
      pending.delete(id);
      if (ok) entry.resolve(value);
      else entry.reject(new NativeError(typeof value === "string" ? value : JSON.stringify(value)));
    });
    object.event.connect((name, payload) => hub.deliver(name, payload));
    pb = object;
    for (const request of queued) object.call(request.id, request.name, request.args);
    queued = [];
  });

  return {
    call(name, args) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        if (broken) {
          reject(broken);
          return;
        }
        pending.set(id, { resolve, reject });
        if (pb) pb.call(id, name, args);
        else queued.push({ id, name, args });
      });
    },
    listen: (event, handler) => hub.listen(event, handler),
  };
}
