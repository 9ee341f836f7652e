import { applyCachedDiagrams, drawDiagrams, resetDiagramBlocks } from './diagram-blocks';
import type { DiagramTheme } from './diagram-options';
import { showUndrawableEmoji } from './emoji-fallback';
import { applyCachedHighlights, highlightCodeBlocks } from './highlight-blocks';
import { reachScrollBoxes } from './scroll-boxes';

/** What a finishing pass over rendered HTML needs to know. */
export interface BlockFinishing {
  hasCode: boolean;
  hasMermaid: boolean;
  /** The palette diagrams are drawn in; null while diagrams are turned off. */
  diagrams: DiagramTheme | null;
  /**
   * The blocks just placed when the others were kept from an earlier render and stay as
   * they were finished; absent when every block is looked at again.
   */
  placed?: readonly Element[];
}

// Kept blocks hold their coloured code and drawn diagrams; either is looked at again only
// when a placed block holds some.
function touches({ placed }: BlockFinishing, selector: string): boolean {
  return placed === undefined || placed.some((block) => block.matches(selector) || block.querySelector(selector) !== null);
}

const touchesDiagrams = (finishing: BlockFinishing) => touches(finishing, '.mermaid-block');

/**
 * The synchronous part of a finishing pass: code and diagrams seen before come back from
 * their caches in the same frame as the HTML that holds them, and emoji no font can draw
 * show their short codes before the first paint.
 */
export function applyCachedBlocks(root: Element, finishing: BlockFinishing): void {
  const { diagrams, placed } = finishing;
  if (touchesDiagrams(finishing)) resetDiagramBlocks(root, diagrams !== null);
  for (const block of placed ?? [root]) {
    reachScrollBoxes(block);
    applyCachedHighlights(block);
    showUndrawableEmoji(block);
  }
  if (diagrams && touchesDiagrams(finishing)) applyCachedDiagrams(root, diagrams);
}

/**
 * Colours the remaining code and draws the remaining diagrams; settles when both have.
 * Code already coloured is left alone, so kept blocks cost nothing here.
 */
export function finishBlocks(root: Element, finishing: BlockFinishing, onDiagramsFailed: (error: unknown) => void): Promise<unknown> {
  const { hasCode, hasMermaid, diagrams } = finishing;
  return Promise.allSettled([
    hasCode && touches(finishing, '.code-block') ? highlightCodeBlocks(root) : null,
    diagrams && hasMermaid && touchesDiagrams(finishing) ? drawDiagrams(root, diagrams).catch(onDiagramsFailed) : null,
  ]);
}
