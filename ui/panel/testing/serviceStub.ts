import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";

// A drafting service on loopback for the panel's tests: real HTTP, answers scripted per path.

export interface StubRequest {
  method: string;
  path: string;
  authorization: string | undefined;
  body: unknown;
}

export interface StubAnswer {
  status?: number;
  body: unknown;
  /** Holds the answer back this long. */
  delayMs?: number;
}

type Route = (request: StubRequest) => StubAnswer;

export interface ServiceStub {
  baseUrl: string;
  requests: StubRequest[];
  /** Scripts the answer for "METHOD /path". */
  answer(route: string, handler: Route | StubAnswer): void;
  requestsTo(route: string): StubRequest[];
  close(): Promise<void>;
}

function readBody(request: IncomingMessage): Promise<unknown> {
  return new Promise((resolve) => {
    let text = "";
    request.setEncoding("utf8");
    request.on("data", (chunk: string) => (text += chunk));
    request.on("end", () => resolve(text === "" ? null : (JSON.parse(text) as unknown)));
  });
}

export async function startServiceStub(): Promise<ServiceStub> {
  const routes = new Map<string, Route>();
  const requests: StubRequest[] = [];
  const server: Server = createServer((req, res) => {
    void readBody(req).then((body) => {
      const path = req.url ?? "/";
      const method = req.method ?? "GET";
      const request = { method, path, authorization: req.headers.authorization, body };
      requests.push(request);
      const route = routes.get(`${method} ${path}`);
      const answer = route ? route(request) : { status: 404, body: { error: `no route ${method} ${path}` } };
      setTimeout(() => {
        res.writeHead(answer.status ?? 200, { "Content-Type": "application/json" });
        res.end(JSON.stringify(answer.body));
      }, answer.delayMs ?? 0);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    requests,
    answer(route, handler) {
      routes.set(route, typeof handler === "function" ? handler : () => handler);
    },
    requestsTo(route) {
      return requests.filter((r) => `${r.method} ${r.path}` === route);
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
