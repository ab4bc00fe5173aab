export { UpdateButton } from "./UpdateButton";
export { routeFromHash, type Route } from "./route";
