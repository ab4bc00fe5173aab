import { createServer } from "node:http";
import type { AddressInfo } from "node:net";

/** One request as the stub received it; the body parsed as JSON when it is JSON. */
export interface Exchange {
  method: string;
  path: string;
  authorization: string | undefined;
  body: unknown;
}

export interface Answer {
  status?: number;
  body?: unknown;
}

type Route = (exchange: Exchange) => Answer | Promise<Answer>;

function parse(text: string): unknown {
  try {
    return text === "" ? null : (JSON.parse(text) as unknown);
  } catch {
    return text;
  }
}

/**
 * A drafting service on a real loopback port whose answers each test scripts by method and path.
 * Unscripted paths answer 404 with an error object, as the real service does.
 */
export async function startServiceStub() {
  const routes = new Map<string, Route>();
  const exchanges: Exchange[] = [];
  const server = createServer((req, res) => {
    let text = "";
    req.setEncoding("utf8");
    req.on("data", (chunk: string) => (text += chunk));
    req.on("end", () => {
      const exchange: Exchange = {
        method: req.method ?? "",
        path: req.url ?? "",
        authorization: req.headers.authorization,
        body: parse(text),
      };
      exchanges.push(exchange);
      const route = routes.get(`${exchange.method} ${exchange.path}`);
      Promise.resolve(route ? route(exchange) : { status: 404, body: { error: `no route ${exchange.path}` } }).then(
        (answer) => {
          res.writeHead(answer.status ?? 200, { "Content-Type": "application/json" });
          res.end(answer.body === undefined ? "" : JSON.stringify(answer.body));
        },
      );
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));

  return {
    origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    exchanges,
    /** Scripts one path: a fixed answer, or a function of the request. */
    on(method: "GET" | "POST", path: string, answer: Answer | Route) {
      routes.set(`${method} ${path}`, typeof answer === "function" ? answer : () => answer);
    },
    /** The bodies of every request made to one path, in order. */
    bodiesOf(method: string, path: string): unknown[] {
      return exchanges.filter((e) => e.method === method && e.path === path).map((e) => e.body);
    },
    reset() {
      routes.clear();
      exchanges.length = 0;
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

export type ServiceStub = Awaited<ReturnType<typeof startServiceStub>>;
