import type { MarkdownIt } from 'markdown-it';
import type { MathPlugin } from './math-registry';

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

// The plugin is a CommonJS module; depending on the bundler's interop the function is the
// default export or the default export's own default.
function pluginFrom(module: unknown): KatexPlugin | null {
  const outer = (module as { default?: unknown }).default;
  if (typeof outer === 'function') return outer as KatexPlugin;
  const inner = (outer as { default?: unknown } | undefined)?.default;
  return typeof inner === 'function' ? (inner as KatexPlugin) : null;
}

/** Loads the math plugin bound to its options, without its style sheet, so a worker can use it too. */
export async function loadMathPlugin(): Promise<MathPlugin> {
  const plugin = pluginFrom(await import('@vscode/markdown-it-katex'));
  if (!plugin) throw new Error('Math renderer failed to load');
  return (md) => plugin(md, mathOptions);
}
