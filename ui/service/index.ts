export { serviceRequest, type RequestOptions } from "./request";
export { ServiceError } from "./serviceError";
export { normaliseSuggestion } from "./suggestions";
export * from "./operations";
export type * from "./types";
