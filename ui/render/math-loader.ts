import { isMathLoaded, registerMathPlugin } from './math-registry';
import { loadMathPlugin } from './math-plugin';

let pending: Promise<void> | null = null;

async function load(): Promise<void> {
  const [plugin] = await Promise.all([loadMathPlugin(), import('katex/dist/katex.min.css')]);
  registerMathPlugin(plugin);
}

/**
 * Loads the math plugin and its style sheet together and registers the plugin with the
 * engine. Concurrent callers share one load; a failed load is forgotten so a later call
 * tries again.
 */
export function loadMath(): Promise<void> {
  if (isMathLoaded()) return Promise.resolve();
  pending ??= load().catch((error: unknown) => {
    pending = null;
    throw error;
  });
  return pending;
}
