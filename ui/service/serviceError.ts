/** The failure of a service call as one message text; callers show `message` and nothing else. */
export class ServiceError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ServiceError";
  }
}
