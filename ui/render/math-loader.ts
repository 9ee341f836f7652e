import type { MarkdownIt } from 'markdown-it';
import { isMathLoaded, registerMathPlugin } from './engine';

type KatexPlugin = (md: MarkdownIt, options: object) => void;

// trust off keeps \href, \includegraphics, \htmlData and friends from emitting links,
// images or attributes; the size limits stop a formula from blowing up the page.
const mathOptions = {
  enableFencedBlocks: true,
  throwOnError: false,
  output: 'html',
  strict: false,
  trust: false,
  maxExpand: 1000,
  maxSize: 50,
};

let pending: Promise<void> | null = null;

// The plugin is a CommonJS module; depending on the bundler's interop the function is the
// default export or the default export's own default.
function pluginFrom(module: unknown): KatexPlugin | null {
  const outer = (module as { default?: unknown }).default;
  if (typeof outer === 'function') return outer as KatexPlugin;
  const inner = (outer as { default?: unknown } | undefined)?.default;
  return typeof inner === 'function' ? (inner as KatexPlugin) : null;
}

async function load(): Promise<void> {
  const [module] = await Promise.all([import('@vscode/markdown-it-katex'), import('katex/dist/katex.min.css')]);
  const plugin = pluginFrom(module);
  if (!plugin) throw new Error('Math renderer failed to load');
  registerMathPlugin((md) => plugin(md, mathOptions));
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
