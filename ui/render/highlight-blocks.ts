import { ColourScheduler, type ColourEnvironment } from './colour-scheduler';
import { FifoCache } from './fifo-cache';

const CACHE_LIMIT = 400;
/** Blocks longer than this stay plain: placing their coloured HTML would cost the page too much. */
export const HIGHLIGHT_LIMIT = 60_000;

const unfinishedSelector = '.code-block pre > code[class*="language-"]:not([data-hl])';

/** Where blocks are coloured and how the token style sheet loads; tests replace both. */
export interface HighlightEnvironment extends ColourEnvironment {
  loadStyles(): Promise<unknown>;
}

const pageEnvironment: HighlightEnvironment = {
  createWorker: () => new Worker(new URL('./colour-worker.ts', import.meta.url), { type: 'module' }),
  after: (ms, fire) => {
    const timer = setTimeout(fire, ms);
    return () => clearTimeout(timer);
  },
  now: () => performance.now(),
  loadStyles: () => import('./highlight-tokens.css'),
};

let environment = pageEnvironment;
let scheduler = new ColourScheduler(environment);
const cache = new FifoCache<string>(CACHE_LIMIT);
/** Blocks that ran past their budget, not tried again while they are remembered. */
const overBudget = new FifoCache<true>(CACHE_LIMIT);
let stylesLoaded = false;
let pendingStyles: Promise<unknown> | null = null;

/** Replaces the worker, timers and style loader and forgets every block; for tests only. */
export function setHighlightEnvironmentForTesting(replacement: HighlightEnvironment | null): void {
  environment = replacement ?? pageEnvironment;
  scheduler = new ColourScheduler(environment);
  cache.clear();
  overBudget.clear();
  stylesLoaded = false;
  pendingStyles = null;
}

function loadStyles(): Promise<unknown> {
  if (stylesLoaded) return Promise.resolve();
  pendingStyles ??= environment.loadStyles().then(
    () => (stylesLoaded = true),
    (error: unknown) => {
      pendingStyles = null;
      throw error;
    },
  );
  return pendingStyles;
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

function blockKey(code: Element): string {
  return FifoCache.key(blockLanguage(code), code.textContent ?? '');
}

/** Forgets the colouring of blocks that no open document among these owners showed. */
export function keepHighlightsOf(owners: ReadonlySet<string>): void {
  cache.keepOwnedBy(owners);
}

/**
 * Colours every unfinished block under root that was coloured before, and finishes plain the
 * ones that ran past their budget before; true when others remain. `owner` names the open
 * document the blocks belong to, whose closing lets their colouring go.
 */
export function applyCachedHighlights(root: Element, owner?: string): boolean {
  let remaining = false;
  for (const code of unfinishedBlocks(root)) {
    const key = blockKey(code);
    const html = cache.get(key, owner);
    if (html !== undefined) colour(code, html);
    else if (overBudget.get(key)) code.dataset.hl = '1';
    else remaining = true;
  }
  return remaining;
}

/**
 * Finishes every block under root: colours those the highlighter knows and marks the rest
 * so later passes skip them. Blocks are coloured on a worker, each placed as its answer
 * comes; one that runs past its budget is shown plain. A block is marked once its colouring
 * has ended, so a pass over a page whose blocks are still on their way waits for the same
 * answers. When the highlighter cannot be loaded the blocks stay plain and unmarked, so the
 * next pass retries. Settles when every block under root is finished or has left the page.
 */
export async function highlightCodeBlocks(root: Element, owner?: string): Promise<void> {
  if (!applyCachedHighlights(root, owner)) return;
  try {
    await loadStyles();
  } catch (error) {
    console.warn('Code highlighting could not be loaded:', error);
    return;
  }
  await Promise.all(unfinishedBlocks(root).map((code) => finishBlock(root, code, owner)));
}

async function finishBlock(root: Element, code: HTMLElement, owner: string | undefined): Promise<void> {
  const language = blockLanguage(code);
  const text = code.textContent ?? '';
  const key = FifoCache.key(language, text);
  const cached = cache.get(key, owner);
  if (cached !== undefined) {
    colour(code, cached);
    return;
  }
  if (language === '' || text.length > HIGHLIGHT_LIMIT || overBudget.get(key)) {
    code.dataset.hl = '1';
    return;
  }
  const onPage = () => code.isConnected && root.contains(code);
  const outcome = await scheduler.colour(language, text, onPage);
  if (typeof outcome === 'object') cache.set(key, outcome.html, owner);
  else if (outcome === 'abandoned') overBudget.set(key, true);
  // Another pass may have finished the block meanwhile, from the same answer.
  if (outcome === 'unavailable' || outcome === 'dropped' || code.dataset.hl || !onPage()) return;
  if (typeof outcome === 'object') colour(code, outcome.html);
  else code.dataset.hl = '1';
}
