/** One connection to the native side of this window: requests out, answers and events in. */
export interface Transport {
  /** Sends one request; resolves with its value or rejects with a NativeError carrying the error text. */
  call(name: string, args: object): Promise<unknown>;
  /** Registers a handler for one event name; returns the function that removes it again. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

/** Keeps the handlers of each event name and hands every arriving event to them. */
export class EventHub {
  private readonly handlers = new Map<string, Set<(payload: unknown) => void>>();

  listen(event: string, handler: (payload: unknown) => void): () => void {
    // Wrapped so that the same function registered twice is two registrations, each removed on its own.
    const entry = (payload: unknown) => handler(payload);
    let set = this.handlers.get(event);
    if (!set) {
      set = new Set();
      this.handlers.set(event, set);
    }
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }

  deliver(event: string, payload: unknown): void {
    for (const handler of [...(this.handlers.get(event) ?? [])]) {
      try {
        handler(payload);
      } catch (error) {
        // One failing listener must not keep the event from the others.
        console.error(`listener of ${event} failed:`, error);
      }
    }
  }
}
