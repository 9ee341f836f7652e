import { searchedText, searchedTextNodes, unsearched } from './searched-text';

/** The article's top-level blocks as find sees them, whether or not they are in the page. */
export interface FindSource {
  readonly blockCount: number;
  /** The text find searches in the block, placed or not: what it shows once placed and finished. */
  blockText(index: number): string;
  /** Places the block (if needed) and answers the nodes that show it. */
  placeBlock(index: number): Promise<readonly Node[]>;
  /** The nodes showing the block while it is in the page, without placing it; null while it is not. */
  placedNodes(index: number): readonly Node[] | null;
  /** The text nodes under a block's nodes whose text, joined, is its `blockText`. */
  textNodes(nodes: readonly Node[]): Text[];
}

/**
 * An article whose blocks are all in the page: its top-level children. Without the reader's
 * word on it, its diagrams count as drawn, as the reader draws them unless told not to.
 */
export function articleFindSource(article: HTMLElement): FindSource {
  const skip = unsearched(true);
  const block = (index: number): readonly Node[] | null => {
    const child = article.children[index];
    return child ? [child] : null;
  };
  return {
    get blockCount() {
      return article.children.length;
    },
    blockText: (index) => searchedText(block(index) ?? [], skip),
    placeBlock: (index) => Promise.resolve(block(index) ?? []),
    placedNodes: block,
    textNodes: (nodes) => searchedTextNodes(nodes, skip),
  };
}
