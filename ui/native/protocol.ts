// Names and types of everything that crosses the page <-> native bridge (docs/bridge.md).
// Declared once here so that a misspelt name or a wrong argument fails to compile.

/** Payload of "panel://open". */
export interface PanelOpenPayload {
  selection: string;
  source: string;
}

/** Payload of "live://fan-message" and "infloww://fan-message". */
export interface LiveTriggerPayload {
  text: string;
}

export type UpdaterDownloadEvent =
  | { event: "Started"; contentLength: number | null }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

type NoArgs = Record<string, never>;

/** Payload of "send://countdown": whole seconds before an automatic Return; null once it is over. */
export interface SendCountdownPayload {
  secondsLeft: number | null;
}

/** The seventeen native commands: name -> arguments and result. */
export interface CommandMap {
  open_settings: { args: NoArgs; result: null };
  hide_panel: { args: NoArgs; result: null };
  trigger_panel: { args: { selection?: string | null }; result: null };
  suggest_for_current_infloww: { args: NoArgs; result: null };
  read_infloww_fan_line: { args: NoArgs; result: string };
  capture_selection: { args: NoArgs; result: string };
  /** With `alsoSend` and `sendDelayMs` (0 to 5000), the Return waits out a countdown that
   * `cancel_send` stops, and the result says which happened; otherwise it is null. */
  paste_text: {
    args: {
      text: string;
      alsoSend: boolean;
      targetApp?: string | null;
      replaceExisting?: boolean | null;
      sendDelayMs?: number | null;
    };
    result: "sent" | "cancelled" | null;
  };
  /** True when a countdown was running and is now cancelled. */
  cancel_send: { args: NoArgs; result: boolean };
  set_live_mode: { args: { enabled: boolean }; result: null };
  get_live_mode: { args: NoArgs; result: boolean };
  note_self_reply: { args: { text: string }; result: null };
  set_infloww_mode: { args: { enabled: boolean }; result: null };
  get_infloww_mode: { args: NoArgs; result: boolean };
  check_accessibility: { args: NoArgs; result: boolean };
  open_accessibility_settings: { args: NoArgs; result: null };
  focus_infloww: { args: NoArgs; result: null };
  probe_infloww: { args: NoArgs; result: string };
}

/** Native events: name -> payload. */
export interface EventMap {
  "panel://open": PanelOpenPayload;
  "live://fan-message": LiveTriggerPayload;
  "infloww://fan-message": LiveTriggerPayload;
  "live://state-changed": boolean;
  "send://countdown": SendCountdownPayload;
  "updater://download": UpdaterDownloadEvent;
}

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

export interface HttpRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | null;
  timeoutMs?: number;
}

export interface HttpResponse {
  status: number;
  statusText: string;
  headers: Record<string, string>;
  body: string;
}

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  notes: string | null;
  pubDate: string | null;
}

export type CredentialEntry = "apiKey" | "password" | "previousApiKey";

type WindowTarget = { label?: string };
type Key = { key: string };

/** Facility operations the pages may call (the capability list): name -> arguments and result. */
export interface FacilityMap {
  "clipboard.readText": { args: NoArgs; result: string | null };
  "clipboard.writeText": { args: { text: string }; result: null };
  "store.load": { args: NoArgs; result: null };
  "store.get": { args: Key; result: unknown };
  "store.set": { args: Key & { value: unknown }; result: null };
  "store.merge": { args: Key & { set: Record<string, unknown>; remove: string[] }; result: Record<string, unknown> };
  "store.has": { args: Key; result: boolean };
  "store.delete": { args: Key; result: boolean };
  "store.clear": { args: NoArgs; result: null };
  "store.reset": { args: NoArgs; result: null };
  "store.reload": { args: NoArgs; result: null };
  "store.save": { args: NoArgs; result: null };
  "store.keys": { args: NoArgs; result: string[] };
  "store.values": { args: NoArgs; result: unknown[] };
  "store.entries": { args: NoArgs; result: [string, unknown][] };
  "store.length": { args: NoArgs; result: number };
  "credentials.get": { args: { entry: CredentialEntry }; result: string | null };
  "credentials.set": { args: { entry: CredentialEntry; secret: string }; result: null };
  "credentials.delete": { args: { entry: CredentialEntry }; result: null };
  "http.fetch": { args: HttpRequest; result: HttpResponse };
  "updater.check": { args: NoArgs; result: UpdateInfo | null };
  "updater.downloadAndInstall": { args: NoArgs; result: null };
  "app.getName": { args: NoArgs; result: string };
  "app.getVersion": { args: NoArgs; result: string };
  "app.getIdentifier": { args: NoArgs; result: string };
  "app.getServiceOrigin": { args: NoArgs; result: string };
  "process.exit": { args: { code: number }; result: null };
  "process.relaunch": { args: NoArgs; result: null };
  "window.startDragging": { args: WindowTarget; result: null };
  "window.show": { args: WindowTarget; result: null };
  "window.hide": { args: WindowTarget; result: null };
  "window.setFocus": { args: WindowTarget; result: null };
  "window.center": { args: WindowTarget; result: null };
  "window.close": { args: WindowTarget; result: null };
  "window.setPosition": { args: WindowTarget & { x: number; y: number }; result: null };
  "window.setSize": { args: WindowTarget & { width: number; height: number }; result: null };
  "window.isVisible": { args: WindowTarget; result: boolean };
  "window.isFocused": { args: WindowTarget; result: boolean };
  "opener.openUrl": { args: { url: string }; result: null };
}

export type CommandName = keyof CommandMap;
export type FacilityName = keyof FacilityMap;
export type EventName = keyof EventMap;

/** Every name a page may send over the bridge, with its arguments and result. */
export type CallMap = CommandMap & FacilityMap;
export type CallName = keyof CallMap;
export type CallArgs<N extends CallName> = CallMap[N]["args"];
export type CallResult<N extends CallName> = CallMap[N]["result"];
