// The only door to the native side. The updater, process and app-information wrappers are
// separate modules (./updater, ./process, ./appInfo): import them with import() only.
export { invoke, listen } from "./commands";
export { appWindow, clipboard, credentials, http, kvStore, opener } from "./facilities";
export { appInfoFor, clipboardFor, credentialsFor, httpFor, kvStoreFor, openerFor, windowsFor } from "./facilities";
export { installFake, missingNativeSide, NO_NATIVE_SIDE, setTransport, transport, type Link } from "./bridge";
export { errorText, NativeError } from "./errors";
export { createFakeBacking, FakeNative, type FakeBacking, type FakeCall, type FakeOptions } from "./fake";
export type * from "./protocol";
export type { Transport } from "./transport";
