import { FifoCache } from './fifo-cache';

type HighlighterModule = typeof import('./highlighter');

const CACHE_LIMIT = 400;
/** Blocks longer than this stay plain: colouring them would hold the page for too long. */
export const HIGHLIGHT_LIMIT = 60_000;
const BLOCKS_PER_SLICE = 20;
const SLICE_MS = 12;

const unfinishedSelector = '.code-block pre > code[class*="language-"]:not([data-hl])';

/** Lets the page breathe between slices and reads the clock; tests replace both. */
export interface HighlightEnvironment {
  load(): Promise<HighlighterModule>;
  yieldToPage(): Promise<void>;
  now(): number;
}

const pageEnvironment: HighlightEnvironment = {
  load: () => import('./highlighter'),
  yieldToPage: () => new Promise((resolve) => setTimeout(resolve, 0)),
  now: () => performance.now(),
};

let environment = pageEnvironment;
const cache = new FifoCache<string>(CACHE_LIMIT);
let module: HighlighterModule | null = null;
let pending: Promise<HighlighterModule> | null = null;

/** Replaces the loader and clock and empties the cache; for tests only. */
export function setHighlightEnvironmentForTesting(replacement: HighlightEnvironment | null): void {
  environment = replacement ?? pageEnvironment;
  cache.clear();
  module = null;
  pending = null;
}

function loadHighlighter(): Promise<HighlighterModule> {
  if (module) return Promise.resolve(module);
  pending ??= environment.load().then(
    (loaded) => (module = loaded),
    (error: unknown) => {
      pending = null;
      throw error;
    },
  );
  return pending;
}

function unfinishedBlocks(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(unfinishedSelector)];
}

function blockLanguage(code: Element): string {
  const word = [...code.classList].find((name) => name.startsWith('language-')) ?? '';
  return word.slice('language-'.length).toLowerCase();
}

function colour(code: HTMLElement, html: string): void {
  code.innerHTML = html;
  code.classList.add('hljs');
  code.dataset.hl = '1';
}

/** Colours every unfinished block under root that was coloured before; true when others remain. */
export function applyCachedHighlights(root: Element): boolean {
  let remaining = false;
  for (const code of unfinishedBlocks(root)) {
    const html = cache.get(FifoCache.key(blockLanguage(code), code.textContent ?? ''));
    if (html === undefined) remaining = true;
    else colour(code, html);
  }
  return remaining;
}

/**
 * Finishes every block under root: colours those the highlighter knows and marks the rest
 * so later passes skip them. Work is cut into slices that yield to the page. When the
 * highlighter cannot be loaded the blocks stay plain and unmarked, so the next pass retries.
 */
export async function highlightCodeBlocks(root: Element): Promise<void> {
  if (!applyCachedHighlights(root)) return;
  let highlighter: HighlighterModule;
  try {
    highlighter = await loadHighlighter();
  } catch (error) {
    console.warn('Code highlighting could not be loaded:', error);
    return;
  }
  let sliceStart = environment.now();
  let sliceBlocks = 0;
  for (const code of unfinishedBlocks(root)) {
    if (!root.contains(code) || code.dataset.hl) continue;
    code.dataset.hl = '1';
    const language = blockLanguage(code);
    const text = code.textContent ?? '';
    if (language === '' || !highlighter.knowsLanguage(language) || text.length > HIGHLIGHT_LIMIT) continue;
    const key = FifoCache.key(language, text);
    let html = cache.get(key);
    if (html === undefined) {
      html = highlighter.highlightCode(text, language);
      cache.set(key, html);
    }
    colour(code, html);
    sliceBlocks += 1;
    if (sliceBlocks >= BLOCKS_PER_SLICE || environment.now() - sliceStart >= SLICE_MS) {
      await environment.yieldToPage();
      sliceStart = environment.now();
      sliceBlocks = 0;
    }
  }
}
