import { request, transport } from "./bridge";
import type { CallArgs, CommandName, CommandMap, EventMap, EventName } from "./protocol";

type CommandArgsParam<N extends CommandName> =
  Record<string, never> extends CallArgs<N> ? [args?: CallArgs<N>] : [args: CallArgs<N>];

/** Runs one native command; rejects with a NativeError whose message is the command's error text. */
export function invoke<N extends CommandName>(name: N, ...args: CommandArgsParam<N>): Promise<CommandMap[N]["result"]> {
  return request(transport, name, ...args);
}

/** Listens to one native event; returns the function that stops listening. */
export function listen<E extends EventName>(event: E, handler: (payload: EventMap[E]) => void): () => void {
  return transport().listen(event, handler as (payload: unknown) => void);
}
