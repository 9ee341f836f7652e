/** The most arguments JavaScriptCore, the web view's engine, takes in one call; V8 takes about twice as many. */
export const WEBKIT_ARGUMENT_LIMIT = 65_536;

const limited = ['push', 'splice'] as const;

/**
 * Runs `run` while arrays' `push` and `splice` refuse more arguments than the web view's
 * engine takes, so that a long list spread into them fails in tests as it does in the program.
 */
export function underWebKitArgumentLimit<T>(run: () => T): T {
  const originals = limited.map((name) => [name, Array.prototype[name]] as const);
  for (const [name, original] of originals) {
    Object.defineProperty(Array.prototype, name, {
      configurable: true,
      writable: true,
      value: function (this: unknown[]) {
        if (arguments.length > WEBKIT_ARGUMENT_LIMIT) throw new RangeError('Maximum call stack size exceeded.');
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
