import { request, transport, type Link } from "./bridge";
import type { CredentialEntry, HttpRequest, HttpResponse } from "./protocol";

export function clipboardFor(link: Link) {
  return {
    /** The clipboard's text, or null when it holds none. */
    readText: () => request(link, "clipboard.readText"),
    writeText: (text: string) => request(link, "clipboard.writeText", { text }),
  };
}

/** The shell's key-value store behind settings.json (one store in the process, shared by both windows). */
export function kvStoreFor(link: Link) {
  return {
    load: () => request(link, "store.load"),
    get: (key: string) => request(link, "store.get", { key }),
    set: (key: string, value: unknown) => request(link, "store.set", { key, value }),
    /**
     * Sets the members of `set` and drops those named in `remove` in the object under `key`, and
     * saves the file, as one step: no other store operation runs between the read and the rename.
     * Resolves with the object as saved.
     */
    merge: (key: string, set: Record<string, unknown>, remove: string[] = []) =>
      request(link, "store.merge", { key, set, remove }),
    has: (key: string) => request(link, "store.has", { key }),
    delete: (key: string) => request(link, "store.delete", { key }),
    clear: () => request(link, "store.clear"),
    reset: () => request(link, "store.reset"),
    reload: () => request(link, "store.reload"),
    save: () => request(link, "store.save"),
    keys: () => request(link, "store.keys"),
    values: () => request(link, "store.values"),
    entries: () => request(link, "store.entries"),
    length: () => request(link, "store.length"),
  };
}

/** The system credential store: entries "apiKey", "password" and "previousApiKey" (the key a new account replaced). */
export function credentialsFor(link: Link) {
  return {
    /** The secret, or null when there is no entry. */
    get: (entry: CredentialEntry) => request(link, "credentials.get", { entry }),
    set: (entry: CredentialEntry, secret: string) => request(link, "credentials.set", { entry, secret }),
    delete: (entry: CredentialEntry) => request(link, "credentials.delete", { entry }),
  };
}

/** Values fixed when the program was built. */
export function appInfoFor(link: Link) {
  return {
    /** The drafting service's origin: the default `baseUrl` of the record. */
    getServiceOrigin: () => request(link, "app.getServiceOrigin"),
  };
}

export function httpFor(link: Link) {
  return {
    /** Performed natively after the allow-list check; a refused URL fails with "url not allowed: URL". */
    fetch: (req: HttpRequest): Promise<HttpResponse> => request(link, "http.fetch", req),
  };
}

/** Window operations; each acts on the calling window unless `label` names the other. */
export function windowsFor(link: Link) {
  const target = (label?: string) => (label === undefined ? {} : { label });
  return {
    startDragging: (label?: string) => request(link, "window.startDragging", target(label)),
    show: (label?: string) => request(link, "window.show", target(label)),
    hide: (label?: string) => request(link, "window.hide", target(label)),
    setFocus: (label?: string) => request(link, "window.setFocus", target(label)),
    center: (label?: string) => request(link, "window.center", target(label)),
    close: (label?: string) => request(link, "window.close", target(label)),
    setPosition: (x: number, y: number, label?: string) =>
      request(link, "window.setPosition", { ...target(label), x, y }),
    setSize: (width: number, height: number, label?: string) =>
      request(link, "window.setSize", { ...target(label), width, height }),
    isVisible: (label?: string) => request(link, "window.isVisible", target(label)),
    isFocused: (label?: string) => request(link, "window.isFocused", target(label)),
  };
}

export function openerFor(link: Link) {
  return {
    openUrl: (url: string) => request(link, "opener.openUrl", { url }),
  };
}

export const clipboard = clipboardFor(transport);
export const kvStore = kvStoreFor(transport);
export const credentials = credentialsFor(transport);
export const http = httpFor(transport);
export const appWindow = windowsFor(transport);
export const opener = openerFor(transport);
