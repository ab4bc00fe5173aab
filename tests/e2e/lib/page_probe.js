// Evaluated in a page by the harness (idempotent). It listens in on the page's own
// QWebChannel transport instead of opening a second channel, which would take the
// transport's messages away from the page's bridge module: the tests send `pb.call`
// invocations themselves, swallow the replies to those, and record every native event.
async () => {
  if (window.__pbE2E) return;
  const transport = window.qt && window.qt.webChannelTransport;
  if (!transport) throw new Error("no QWebChannel transport in this page");
  const deadline = Date.now() + 5000;
  while (!transport.onmessage && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  if (!transport.onmessage) {
    // The page opened no channel of its own; open one so the signals reach this page.
    await new Promise((resolve) =>
      new window.QWebChannel(transport, (channel) => {
        channel.objects.pb.answered.connect(() => {});
        channel.objects.pb.event.connect(() => {});
        resolve();
      }),
    );
  }
  const SIGNAL = 1;
  const RESPONSE = 10;
  const INVOKE = 6;
  const probe = { events: [], pending: new Map(), nextId: 1_000_000_000 };
  const pageHandler = transport.onmessage;
  transport.onmessage = (message) => {
    const data = typeof message.data === "string" ? JSON.parse(message.data) : message.data;
    if (data.type === RESPONSE && typeof data.id === "string" && data.id.startsWith("e2e-")) return;
    if (data.type === SIGNAL && data.object === "pb" && Array.isArray(data.args)) {
      const [first, second, third] = data.args;
      if (data.args.length === 2 && typeof first === "string") {
        probe.events.push({ name: first, payload: second, at: Date.now() });
      } else if (data.args.length === 3 && probe.pending.has(first)) {
        probe.pending.get(first)({ ok: second, value: third });
        probe.pending.delete(first);
      }
    }
    pageHandler(message);  // the page's module ignores answers to ids it did not send
  };
  probe.call = (name, args) =>
    new Promise((resolve) => {
      const id = ++probe.nextId;
      probe.pending.set(id, resolve);
      transport.send(JSON.stringify({ type: INVOKE, object: "pb", method: "call", args: [id, name, args], id: `e2e-${id}` }));
    });
  window.__pbE2E = probe;
}
