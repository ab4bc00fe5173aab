export type Route = string;

/** The route named by an address fragment: "#/settings" and "#settings" give "settings"; empty gives "panel". */
export function routeFromHash(hash: string): Route {
  let rest = hash.startsWith("#") ? hash.slice(1) : hash;
  if (rest.startsWith("/")) rest = rest.slice(1);
  return rest === "" ? "panel" : rest;
}

/** Which window's content a route shows: "settings" is the settings window, any other route the panel. */
export function contentOfRoute(route: Route): "panel" | "settings" {
  return route === "settings" ? "settings" : "panel";
}

/** Only the panel's own route checks for an update at start, so it runs in one window only. */
export function checksForUpdateAtStart(route: Route): boolean {
  return route === "panel";
}
