/** The article's top-level blocks as find sees them, whether or not they are in the page. */
export interface FindSource {
  readonly blockCount: number;
  /** The block's rendered text (its textContent), placed or not. */
  blockText(index: number): string;
  /** Places the block (if needed) and answers its element. */
  placeBlock(index: number): Promise<HTMLElement>;
  /** The block's element when it is in the page, without placing it. */
  placedElement?(index: number): HTMLElement | null;
}

/** An article whose blocks are all in the page: its top-level children. */
export function articleFindSource(article: HTMLElement): FindSource {
  const block = (index: number) => article.children[index] as HTMLElement;
  return {
    get blockCount() {
      return article.children.length;
    },
    blockText: (index) => block(index)?.textContent ?? '',
    placeBlock: (index) => Promise.resolve(block(index)),
    placedElement: (index) => block(index) ?? null,
  };
}
