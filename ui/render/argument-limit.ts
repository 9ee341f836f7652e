/** The most arguments JavaScriptCore, the web view's engine, promises to take in one call. */
export const WEBKIT_ARGUMENT_LIMIT = 65_536;

const limited = ['push', 'splice'] as const;

/**
 * Runs `run` while arrays' `push` and `splice` refuse more than `limit` arguments, as an
 * engine with that limit would, so that a long list spread into them fails in tests under
 * any engine.
 */
export function underArgumentLimit<T>(limit: number, run: () => T): T {
  const originals = limited.map((name) => [name, Array.prototype[name]] as const);
  for (const [name, original] of originals) {
    Object.defineProperty(Array.prototype, name, {
      configurable: true,
      writable: true,
      value: function (this: unknown[]) {
        if (arguments.length > limit) throw new RangeError('Maximum call stack size exceeded.');
        return (original as (...args: unknown[]) => unknown).apply(this, arguments as unknown as unknown[]);
      },
    });
  }
  try {
    return run();
  } finally {
    for (const [name, original] of originals) Object.defineProperty(Array.prototype, name, { configurable: true, writable: true, value: original });
  }
}
