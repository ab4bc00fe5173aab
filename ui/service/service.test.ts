// @vitest-environment node
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { installFake, type FakeNative } from "../native";
import {
  checkHealth,
  dismissDrip,
  getCreator,
  getProviderConfig,
  getStats,
  listCreators,
  listTemplates,
  listWinbackDrips,
  login,
  markDripSent,
  registerAccount,
  saveCreator,
  saveProviderConfig,
  scanWinback,
  sendFeedback,
  serviceRequest,
  ServiceError,
  suggestReplies,
  testProviderConfig,
  type ServiceTarget,
} from ".";

// A real HTTP server on loopback: records every request and answers with the scripted reply.
interface Recorded {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}
interface Reply {
  status: number;
  body: string;
  contentType?: string;
}

let server: Server;
let origin = "";
let recorded: Recorded[] = [];
let reply: Reply = { status: 200, body: "{}" };
let fake: FakeNative;

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (chunk: string) => (body += chunk));
    req.on("end", () => {
      recorded.push({ method: req.method ?? "", path: req.url ?? "", headers: req.headers, body });
      res.writeHead(reply.status, { "Content-Type": reply.contentType ?? "application/json" });
      res.end(reply.body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

beforeEach(() => {
  recorded = [];
  reply = { status: 200, body: "{}" };
  fake = installFake();
});

const target = (over: Partial<ServiceTarget> = {}): ServiceTarget => ({
  baseUrl: origin,
  token: "key-1",
  creatorId: "c1",
  ...over,
});

function only(): Recorded {
  const [request, ...more] = recorded;
  expect(more).toEqual([]);
  if (!request) return expect.fail("the server saw no request");
  return request;
}

async function failure(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => expect.fail("expected the call to fail"),
    (error: unknown) => error,
  );
}

describe("serviceRequest", () => {
  it.each([
    ["", "/health"],
    ["/", "/health"],
    ["//", "//health"],
    ["/api", "/api/health"],
    ["/api/", "/api/health"],
  ])("base URL ending %j sends path %j", async (suffix, path) => {
    await serviceRequest(target({ baseUrl: origin + suffix }), "/health");
    expect(only().path).toBe(path);
  });

  it.each([
    ["", undefined],
    ["secret-key", "Bearer secret-key"],
  ])("token %j gives Authorization %j, always JSON content type", async (token, authorization) => {
    await serviceRequest(target({ token }), "/health");
    const request = only();
    expect(request.method).toBe("GET");
    expect(request.headers.authorization).toBe(authorization);
    expect(request.headers["content-type"]).toBe("application/json");
  });

  it.each([
    [401, '{"error":"invalid api key"}', "invalid api key"],
    [500, "<html><body>boom</body></html>", "500 Internal Server Error"],
    [500, '{"error":""}', "500 Internal Server Error"],
    [404, "", "404 Not Found"],
    [403, '{"detail":"no"}', "403 Forbidden"],
    [302, "", "302 Found"],
  ])("status %i with body %j fails with %j", async (status, body, message) => {
    reply = { status, body };
    const error = await failure(serviceRequest(target(), "/health"));
    expect(error).toBeInstanceOf(ServiceError);
    expect((error as ServiceError).message).toBe(message);
  });

  it.each([
    ["", null],
    ["ok", "ok"],
    ['{"ts":1,"auth":true}', { ts: 1, auth: true }],
    ["[1,2]", [1, 2]],
    ['"text"', "text"],
  ])("success body %j yields %j", async (body, value) => {
    reply = { status: 200, body };
    await expect(serviceRequest(target(), "/health")).resolves.toEqual(value);
  });

  it("fails with the fetch facility's own text when the request cannot be made", async () => {
    fake.on("http.fetch", (req) => {
      throw new Error(`url not allowed: ${req.url}`);
    });
    const error = await failure(checkHealth(target({ baseUrl: "https://elsewhere.example" })));
    expect(error).toBeInstanceOf(ServiceError);
    expect((error as ServiceError).message).toBe("url not allowed: https://elsewhere.example/health");
    expect(recorded).toHaveLength(0);
  });

  it("reports a refused connection as a failure, not as an answer", async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise<void>((resolve) => closed.close(() => resolve()));
    await expect(checkHealth(target({ baseUrl: `http://127.0.0.1:${port}` }))).rejects.toBeInstanceOf(ServiceError);
  });
});

describe("operations send exactly", () => {
  const id = "a b/c";
  it.each<[string, (t: ServiceTarget) => Promise<unknown>, string, string, string | null]>([
    ["checkHealth", (t) => checkHealth(t), "GET", "/health", null],
    ["login", (t) => login(t, "pw"), "POST", "/login", '{"password":"pw"}'],
    ["registerAccount", (t) => registerAccount(t), "POST", "/register", '{"name":null}'],
    ["listCreators", (t) => listCreators(t), "GET", "/creators", null],
    ["getCreator", (t) => getCreator(t, id), "GET", "/creators/a%20b%2Fc", null],
    ["listTemplates", (t) => listTemplates(t), "GET", "/templates", null],
    ["getStats", (t) => getStats(t, id), "GET", "/stats/a%20b%2Fc", null],
    [
      "saveCreator from a template",
      (t) =>
        saveCreator(t, { id: "flirty_m5d4ruo0", name: "Flirty", niche: "fit", voice_traits: "warm", banned_words: "x", notes: "" }),
      "POST",
      "/creators",
      '{"id":"flirty_m5d4ruo0","name":"Flirty","niche":"fit","voice_traits":"warm","banned_words":"x","notes":""}',
    ],
    [
      "suggestReplies",
      (t) => suggestReplies(t, "hey you"),
      "POST",
      "/suggest",
      '{"creator_id":"c1","fan_id":"desktop_session","fan_message":"hey you","n":3}',
    ],
    [
      "sendFeedback approve",
      (t) => sendFeedback(t, "s9", "approve", { variantIdx: 1, chosenText: "hi" }),
      "POST",
      "/feedback",
      '{"suggestion_id":"s9","action":"approve","chosen_variant_idx":1,"chosen_text":"hi"}',
    ],
    [
      "sendFeedback edit",
      (t) => sendFeedback(t, "s9", "edit", { chosenText: "mine", editedText: "mine" }),
      "POST",
      "/feedback",
      '{"suggestion_id":"s9","action":"edit","chosen_text":"mine","edited_text":"mine"}',
    ],
    ["listWinbackDrips", (t) => listWinbackDrips(t, id), "GET", "/winback/a%20b%2Fc", null],
    ["scanWinback {max: 5}", (t) => scanWinback(t, id, { max: 5 }), "POST", "/winback/a%20b%2Fc/scan", '{"max":5,"cooldown_days":7}'],
    ["scanWinback defaults", (t) => scanWinback(t, "c1"), "POST", "/winback/c1/scan", '{"max":5,"cooldown_days":7}'],
    ["scanWinback options", (t) => scanWinback(t, "c1", { max: 9, cooldownDays: 2 }), "POST", "/winback/c1/scan", '{"max":9,"cooldown_days":2}'],
    ["dismissDrip", (t) => dismissDrip(t, 42), "POST", "/winback/drips/42/dismiss", null],
    ["markDripSent", (t) => markDripSent(t, "d1", "miss you"), "POST", "/winback/drips/d1/sent", '{"chosen_text":"miss you"}'],
    ["getProviderConfig", (t) => getProviderConfig(t), "GET", "/config", null],
    [
      "saveProviderConfig",
      (t) => saveProviderConfig(t, { base_url: "http://127.0.0.1:11434/v1", model: "llama3.1", api_key: null, timeout_ms: 9000 }),
      "POST",
      "/config",
      '{"base_url":"http://127.0.0.1:11434/v1","model":"llama3.1","api_key":null,"timeout_ms":9000}',
    ],
    [
      "testProviderConfig keeps a key left out",
      (t) => testProviderConfig(t, { base_url: "https://api.openai.com/v1", model: "gpt-4o-mini", api_key: undefined }),
      "POST",
      "/config/test",
      '{"base_url":"https://api.openai.com/v1","model":"gpt-4o-mini"}',
    ],
  ])("%s", async (_name, call, method, path, body) => {
    await call(target());
    const [sent] = fake.callsOf("http.fetch");
    expect(sent).toMatchObject({ url: origin + path, method, body });
    const request = only();
    expect(request.method).toBe(method);
    expect(request.body).toBe(body ?? "");
    expect(request.headers["content-type"]).toBe("application/json");
  });
});

describe("ids in paths", () => {
  // Every operation that puts an id into its path, with the path around the id.
  const byId: [string, (t: ServiceTarget, id: string | number) => Promise<unknown>][] = [
    ["/creators/%s", (t, id) => getCreator(t, String(id))],
    ["/stats/%s", (t, id) => getStats(t, String(id))],
    ["/winback/%s", (t, id) => listWinbackDrips(t, String(id))],
    ["/winback/%s/scan", (t, id) => scanWinback(t, String(id))],
    ["/winback/drips/%s/dismiss", (t, id) => dismissDrip(t, id)],
    ["/winback/drips/%s/sent", (t, id) => markDripSent(t, id, "hi")],
  ];

  it.each<[string, string | number, string]>([
    ["a space", "a b", "a%20b"],
    ["a question mark that would start a query", "who?x=1", "who%3Fx%3D1"],
    ["a hash that would cut the path", "c#1", "c%231"],
    ["a climb to another endpoint", "../register", "..%2Fregister"],
    ["a percent sign", "100%", "100%25"],
    ["a letter outside ASCII", "mía", "m%C3%ADa"],
    ["a number", 42, "42"],
  ])("an id with %s stays one segment", async (_name, id, segment) => {
    for (const [, call] of byId) await call(target(), id);
    expect(recorded.map((r) => r.path)).toEqual(byId.map(([path]) => path.replace("%s", segment)));
  });

  it.each(["", ".", ".."])("an id %j is refused before any request", async (id) => {
    for (const [, call] of byId) {
      expect(((await failure(call(target(), id))) as ServiceError).message).toBe(`not a valid id: "${id}"`);
    }
    expect(fake.callsOf("http.fetch")).toHaveLength(0);
  });
});

describe("answers are normalised", () => {
  it.each([
    ['[{"id":1,"name":"A"}]', [{ id: 1, name: "A" }]],
    ['{"creators":[{"id":"x"}]}', [{ id: "x" }]],
    ['{"items":[]}', []],
    ["ok", []],
    ["", []],
  ])("listCreators %j", async (body, list) => {
    reply = { status: 200, body };
    await expect(listCreators(target())).resolves.toEqual(list);
  });

  it.each([
    ['{"drips":[{"id":"d1"}]}', [{ id: "d1" }]],
    ['{"other":1}', []],
    ["", []],
  ])("listWinbackDrips %j", async (body, list) => {
    reply = { status: 200, body };
    await expect(listWinbackDrips(target(), "c1")).resolves.toEqual(list);
  });

  it.each([
    [
      "variants as texts",
      { suggestion_id: "s1", variants: ["a", "b", ""] },
      "s1",
      [
        { id: "s1-0", text: "a" },
        { id: "s1-1", text: "b" },
        { id: "s1-2", text: "" },
      ],
    ],
    [
      "variants as objects",
      { suggestion_id: "s1", variants: [{ id: 7, text: "a" }, { text: "b" }, { id: "z" }] },
      "s1",
      [
        { id: "7", text: "a" },
        { id: "s1-1", text: "b" },
        { id: "z", text: "" },
      ],
    ],
    ["suggestions as objects", { suggestions: [{ text: "a" }, { id: "q", text: "b" }] }, "", [
      { id: "s-0", text: "a" },
      { id: "q", text: "b" },
    ]],
    [
      "variants that say who wrote them",
      { suggestion_id: "s1", variants: [{ text: "a", source: "model" }, { text: "b", source: "offline" }, { text: "c", source: "other" }] },
      "s1",
      [
        { id: "s1-0", text: "a", source: "model" },
        { id: "s1-1", text: "b", source: "offline" },
        { id: "s1-2", text: "c" },
      ],
    ],
    ["variants win over suggestions", { variants: ["v"], suggestions: [{ text: "s" }] }, "", [{ id: "s-0", text: "v" }]],
    ["neither", { suggestion_id: "s1" }, "s1", []],
    ["not JSON", "ok", "", []],
  ])("suggestReplies with %s", async (_name, answer, suggestionId, variants) => {
    reply = { status: 200, body: typeof answer === "string" ? answer : JSON.stringify(answer) };
    const result = await suggestReplies(target(), "hi");
    expect(result.suggestion_id).toBe(suggestionId);
    expect(result.variants).toEqual(variants);
    expect(result.raw).toEqual(answer);
    expect("ppv" in result).toBe(false);
  });

  it("passes the ppv hint and the raw answer through", async () => {
    const answer = { suggestion_id: "s", variants: ["a"], ppv: { recommended: true, fan_tier: "whale" }, confidence: 0.8 };
    reply = { status: 200, body: JSON.stringify(answer) };
    const result = await suggestReplies(target(), "hi");
    expect(result.ppv).toEqual(answer.ppv);
    expect(result.raw).toEqual(answer);
  });

  it("refuses to draft without a creator, before any request", async () => {
    const error = await failure(suggestReplies(target({ creatorId: "" }), "hi"));
    expect((error as ServiceError).message).toBe("no creator selected — open settings to pick one");
    expect(fake.callsOf("http.fetch")).toHaveLength(0);
  });
});
