export type Route = string;

/** The route named by an address fragment: "#/settings" and "#settings" give "settings"; empty gives "panel". */
export function routeFromHash(hash: string): Route {
  let rest = hash.startsWith("#") ? hash.slice(1) : hash;
  if (rest.startsWith("/")) rest = rest.slice(1);
  return rest === "" ? "panel" : rest;
}
