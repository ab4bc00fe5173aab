/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The drafting service's origin used when the record has none stored; default "http://127.0.0.1:8787". */
  readonly VITE_DEFAULT_BASE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
