import type { DiagramTheme } from './diagram-options';
import { overBudgetNote } from './diagram-budget';
import { diagramCache, diagramFailures, diagramSource, failureKey, showDiagram, showDiagramError, shownSelector, undrawnBlocks } from './diagram-display';
import { FifoCache } from './fifo-cache';

// Every finishing pass over a root starts a new generation; a drawing pass that began
// earlier stops before it shows an outdated picture.
const generations = new WeakMap<Element, number>();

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

/** Forgets the drawings of diagrams that no open document among these owners showed. */
export function keepDiagramsOf(owners: ReadonlySet<string>): void {
  diagramCache.keepOwnedBy(owners);
}

/**
 * Draws every undrawn block under root that was drawn before in this theme, and gives the
 * ones that failed before, or are too large to draw, their message; true when others remain.
 * `owner` names the open document the blocks belong to, whose closing lets their drawings go.
 */
export function applyCachedDiagrams(root: Element, theme: DiagramTheme, owner?: string): boolean {
  let remaining = false;
  for (const block of undrawnBlocks(root)) {
    const source = diagramSource(block);
    const svg = diagramCache.get(FifoCache.key(theme, source), owner);
    const note = svg === undefined ? (diagramFailures.get(failureKey(source)) ?? overBudgetNote(source)) : null;
    if (svg !== undefined) showDiagram(block, svg);
    else if (note !== null) showDiagramError(block, note);
    else remaining = true;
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
export async function drawDiagrams(root: Element, theme: DiagramTheme, owner?: string): Promise<void> {
  const generation = generations.get(root) ?? 0;
  if (!applyCachedDiagrams(root, theme, owner)) return;
  const { renderPending } = await loadDrawing();
  await renderPending(root, theme, () => (generations.get(root) ?? 0) === generation, owner);
}
