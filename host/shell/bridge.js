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
    if (type.startsWith('application/json')) return response.json();
    try {
      return await bodyBytes(response);
    } catch (failure) {
      throw 'Other|' + ((failure && failure.message) || String(failure));
    }
  }

  // arrayBuffer() gathers a large body in tasks of seconds; read chunk by chunk instead, each
  // chunk a short task, into one buffer sized from the declared length.
  async function bodyBytes(response) {
    if (!response.body) return response.arrayBuffer();
    const declared = Number(response.headers.get('content-length'));
    let bytes = new Uint8Array(Number.isSafeInteger(declared) && declared > 0 ? declared : 65536);
    let filled = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.byteLength > bytes.byteLength) {
        const wider = new Uint8Array(Math.max(bytes.byteLength * 2, filled + value.byteLength));
        wider.set(bytes.subarray(0, filled));
        bytes = wider;
      }
      bytes.set(value, filled);
      filled += value.byteLength;
    }
    return filled === bytes.byteLength ? bytes.buffer : bytes.buffer.slice(0, filled);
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
