// The page's only door to the host, injected before any of the page's own scripts.
// invoke() calls a host command over the application's own scheme; listen() receives
// host events. Events that arrive before anyone listens for them are kept and handed
// to the first listener.
(() => {
  if (window.__NIVRA_SHELL__) return;

  const listeners = new Map();
  const waiting = new Map();

  async function invoke(command, args, options) {
    const headers = Object.assign({}, options && options.headers);
    let body;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      body = args;
      headers['content-type'] = 'application/octet-stream';
    } else {
      body = JSON.stringify(args === undefined ? {} : args);
      headers['content-type'] = 'application/json';
    }
    let response;
    try {
      response = await fetch('/__ipc/' + encodeURIComponent(command), { method: 'POST', body, headers });
    } catch (failure) {
      throw 'Other|' + ((failure && failure.message) || String(failure));
    }
    if (!response.ok) throw await response.text();
    const type = response.headers.get('content-type') || '';
    return type.startsWith('application/json') ? response.json() : response.arrayBuffer();
  }

  function deliver(handler, payload) {
    try {
      handler(payload);
    } catch (failure) {
      console.error(failure);
    }
  }

  function listen(event, handler) {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    set.add(handler);
    const queued = waiting.get(event);
    if (queued) {
      waiting.delete(event);
      for (const payload of queued) deliver(handler, payload);
    }
    return () => set.delete(handler);
  }

  function emit(event, payload) {
    const set = listeners.get(event);
    if (set && set.size > 0) {
      for (const handler of [...set]) deliver(handler, payload);
      return;
    }
    if (!waiting.has(event)) waiting.set(event, []);
    waiting.get(event).push(payload);
  }

  const lock = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, configurable: false, enumerable: false });
  lock('__NIVRA_SHELL__', Object.freeze({ invoke, listen }));
  lock('__NIVRA_SHELL_EMIT__', emit);
  invoke('shell_ready').catch((failure) => console.error('host bridge:', failure));
})();
