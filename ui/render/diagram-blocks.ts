import { diagramName } from './diagram-name';
import type { DiagramTheme } from './diagram-options';
import { FifoCache } from './fifo-cache';

const CACHE_LIMIT = 100;

/** Sanitized SVG markup by diagram theme and source, shared by the reader and the export. */
export const diagramCache = new FifoCache<string>(CACHE_LIMIT);

// Every finishing pass over a root starts a new generation; a drawing pass that began
// earlier stops before it shows an outdated picture.
const generations = new WeakMap<Element, number>();

const undrawnSelector = '.mermaid-block:not([data-rendered])';
const shownSelector = ':scope > .mermaid-diagram, :scope > .mermaid-error';

export function undrawnBlocks(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(undrawnSelector)];
}

export function diagramSource(block: Element): string {
  return block.querySelector('.mermaid-source')?.textContent ?? '';
}

function replaceShown(block: HTMLElement, element: HTMLElement): void {
  block.querySelector(shownSelector)?.remove();
  block.prepend(element);
}

/** Places sanitized SVG markup as the block's diagram, scaled with the column and named for assistive technology. */
export function showDiagram(block: HTMLElement, svg: string): void {
  const diagram = block.ownerDocument.createElement('div');
  diagram.className = 'mermaid-diagram';
  diagram.innerHTML = svg;
  const picture = diagram.querySelector('svg');
  picture?.setAttribute('role', 'img');
  picture?.setAttribute('aria-label', diagramName(diagramSource(block)));
  picture?.removeAttribute('height');
  replaceShown(block, diagram);
  block.dataset.rendered = '1';
}

/** Shows why the block's diagram could not be drawn, above its source. */
export function showDiagramError(block: HTMLElement, message: string): void {
  const error = block.ownerDocument.createElement('p');
  error.className = 'mermaid-error';
  error.textContent = `This diagram couldn't be drawn: ${message}`;
  replaceShown(block, error);
  block.dataset.rendered = 'error';
}

/**
 * Forgets what every block under root showed in this pass so the blocks are looked at again.
 * With diagrams turned off the drawn pictures and messages go too, leaving the sources.
 */
export function resetDiagramBlocks(root: Element, keepShown: boolean): void {
  generations.set(root, (generations.get(root) ?? 0) + 1);
  for (const block of root.querySelectorAll<HTMLElement>('.mermaid-block')) {
    delete block.dataset.rendered;
    if (!keepShown) block.querySelector(shownSelector)?.remove();
  }
}

/** Draws every undrawn block under root that was drawn before in this theme; true when others remain. */
export function applyCachedDiagrams(root: Element, theme: DiagramTheme): boolean {
  let remaining = false;
  for (const block of undrawnBlocks(root)) {
    const svg = diagramCache.get(FifoCache.key(theme, diagramSource(block)));
    if (svg === undefined) remaining = true;
    else showDiagram(block, svg);
  }
  return remaining;
}

let drawing: Promise<typeof import('./diagram-drawing')> | null = null;

function loadDrawing(): Promise<typeof import('./diagram-drawing')> {
  drawing ??= import('./diagram-drawing').catch((error: unknown) => {
    drawing = null;
    throw error;
  });
  return drawing;
}

/**
 * Draws every undrawn block under root, from the cache where possible. Rejects when the
 * drawing module or the library cannot be loaded; single diagrams that fail show their error.
 */
export async function drawDiagrams(root: Element, theme: DiagramTheme): Promise<void> {
  const generation = generations.get(root) ?? 0;
  if (!applyCachedDiagrams(root, theme)) return;
  const { renderPending } = await loadDrawing();
  await renderPending(root, theme, () => (generations.get(root) ?? 0) === generation);
}
