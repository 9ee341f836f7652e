import { applyCachedDiagrams, drawDiagrams, resetDiagramBlocks } from './diagram-blocks';
import type { DiagramTheme } from './diagram-options';
import { applyCachedHighlights, highlightCodeBlocks } from './highlight-blocks';
import { reachScrollBoxes } from './scroll-boxes';

/** What a finishing pass over rendered HTML needs to know. */
export interface BlockFinishing {
  hasCode: boolean;
  hasMermaid: boolean;
  /** The palette diagrams are drawn in; null while diagrams are turned off. */
  diagrams: DiagramTheme | null;
}

/**
 * The synchronous part of a finishing pass: code and diagrams seen before come back from
 * their caches in the same frame as the HTML that holds them.
 */
export function applyCachedBlocks(root: Element, { diagrams }: BlockFinishing): void {
  resetDiagramBlocks(root, diagrams !== null);
  reachScrollBoxes(root);
  applyCachedHighlights(root);
  if (diagrams) applyCachedDiagrams(root, diagrams);
}

/** Colours the remaining code and draws the remaining diagrams; settles when both have. */
export function finishBlocks(root: Element, finishing: BlockFinishing, onDiagramsFailed: (error: unknown) => void): Promise<unknown> {
  const { hasCode, hasMermaid, diagrams } = finishing;
  return Promise.allSettled([
    hasCode ? highlightCodeBlocks(root) : null,
    diagrams && hasMermaid ? drawDiagrams(root, diagrams).catch(onDiagramsFailed) : null,
  ]);
}
