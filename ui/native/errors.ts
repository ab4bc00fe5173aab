/** A call over the bridge that the native side answered with an error text. */
export class NativeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "NativeError";
  }
}

/** The plain text of any failure: what a status line shows and what error codes are compared with. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return String(error);
}
