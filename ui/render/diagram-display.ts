import { diagramName } from './diagram-name';
import { FifoCache } from './fifo-cache';

const CACHE_LIMIT = 100;

/** Sanitized SVG markup by diagram theme and source, shared by the reader and the export. */
export const diagramCache = new FifoCache<string>(CACHE_LIMIT);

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

