// Runs in every page before its own scripts. The page's bridge module opens one
// QWebChannel client; a second client on the same transport would steal its messages.
// So the constructor is wrapped: the first construction makes the one shared channel,
// later ones (the page's or the tests') get that same channel. Native events are
// recorded with their arrival time for the tests to wait on.
(() => {
  const shared = { channel: null, instance: null, waiting: [], events: [], nextId: 1_000_000_000 };
  window.__pbE2E = shared;
  const wrap = (Original) =>
    function SharedQWebChannel(transport, init) {
      if (!shared.instance) {
        shared.instance = new Original(transport, (channel) => {
          shared.channel = channel;
          channel.objects.pb.event.connect((name, payload) => shared.events.push({ name, payload, at: Date.now() }));
          for (const callback of shared.waiting.splice(0)) callback(channel);
        });
      }
      if (init) {
        if (shared.channel) init(shared.channel);
        else shared.waiting.push(init);
      }
      return shared.instance;
    };
  if ("QWebChannel" in window) {
    window.QWebChannel = wrap(window.QWebChannel);
  } else {
    let current;
    Object.defineProperty(window, "QWebChannel", {
      configurable: true,
      get: () => current,
      set: (value) => { current = wrap(value); },
    });
  }
})();
