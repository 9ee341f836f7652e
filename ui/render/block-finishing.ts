import { applyCachedDiagrams, drawDiagrams, keepDiagramsOf, resetDiagramBlocks } from './diagram-blocks';
import type { DiagramTheme } from './diagram-options';
import { showUndrawableEmoji } from './emoji-fallback';
import { applyCachedHighlights, highlightCodeBlocks, keepHighlightsOf } from './highlight-blocks';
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
  /** The open document the blocks belong to, whose closing lets their cached colouring and drawings go. */
  owner?: string;
}

/** Forgets the cached colouring and drawings that only documents no longer open showed. */
export function keepFinishedBlocksOf(owners: ReadonlySet<string>): void {
  keepHighlightsOf(owners);
  keepDiagramsOf(owners);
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
  const { diagrams, placed, owner } = finishing;
  if (touchesDiagrams(finishing)) resetDiagramBlocks(root, diagrams !== null);
  for (const block of placed ?? [root]) {
    reachScrollBoxes(block);
    applyCachedHighlights(block, owner);
    showUndrawableEmoji(block);
  }
  if (diagrams && touchesDiagrams(finishing)) applyCachedDiagrams(root, diagrams, owner);
}

/**
 * Colours the remaining code and draws the remaining diagrams; settles when both have.
 * Code already coloured is left alone, so kept blocks cost nothing here.
 */
export function finishBlocks(root: Element, finishing: BlockFinishing, onDiagramsFailed: (error: unknown) => void): Promise<unknown> {
  const { hasCode, hasMermaid, diagrams, owner } = finishing;
  return Promise.allSettled([
    hasCode && touches(finishing, '.code-block') ? highlightCodeBlocks(root, owner) : null,
    diagrams && hasMermaid && touchesDiagrams(finishing) ? drawDiagrams(root, diagrams, owner).catch(onDiagramsFailed) : null,
  ]);
}
