import { diagramName } from './diagram-name';
import { FifoCache } from './fifo-cache';

const CACHE_LIMIT = 100;

/** Sanitized SVG markup by diagram theme and source, shared by the reader and the export. */
export const diagramCache = new FifoCache<string>(CACHE_LIMIT);

/**
 * Why a diagram was not drawn, by a hash of its source, for the run: a diagram that failed
 * or took too long is shown with its message again rather than drawn again.
 */
export const diagramFailures = new FifoCache<string>(CACHE_LIMIT);

// cyrb53: 53 bits, so two sources of one run practically never share a key.
function sourceHash(source: string): string {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < source.length; i += 1) {
    const code = source.charCodeAt(i);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

export function failureKey(source: string): string {
  return FifoCache.key('failed', sourceHash(source));
}

const undrawnSelector = '.mermaid-block:not([data-rendered])';
export const shownSelector = ':scope > .mermaid-diagram, :scope > .mermaid-error';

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
