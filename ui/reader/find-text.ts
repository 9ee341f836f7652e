import { SliceClock } from '../tasks/slices';
import { MATCH_LIMIT, type SearchEnvironment } from '../viewers/tree-search';

export { MATCH_LIMIT, type SearchEnvironment } from '../viewers/tree-search';

/** A match: the block and the span of its rendered text. */
export interface FindMatch {
  block: number;
  start: number;
  end: number;
}

export interface FindResult {
  matches: FindMatch[];
  /** The search stopped at the limit; more matches may exist. */
  capped: boolean;
}

/**
 * Lower case that keeps every offset: the few characters whose lower case is longer
 * (İ) stay as they are, so a match's span in the folded text is its span in the text.
 */
export function foldCase(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let folded = '';
  for (let i = 0; i < text.length; i++) {
    const low = text[i].toLowerCase();
    folded += low.length === 1 ? low : text[i];
  }
  return folded;
}

/** The folded text of each block, kept while the blocks stay the same, so that each new query costs no DOM reads. */
export class FoldedBlocks {
  #texts: (string | undefined)[] = [];

  constructor(private readonly read: (index: number) => string) {}

  text(index: number): string {
    return (this.#texts[index] ??= foldCase(this.read(index)));
  }
}

/**
 * Every place the query occurs in the blocks' text, case-insensitively, in document order,
 * up to the limit. Works in slices that yield to the event loop; answers null once
 * `cancelled` says so.
 */
export async function findInBlocks(
  blockCount: number,
  blocks: FoldedBlocks,
  query: string,
  env: SearchEnvironment,
  cancelled: () => boolean,
): Promise<FindResult | null> {
  const needle = foldCase(query);
  const matches: FindMatch[] = [];
  if (needle === '') return { matches, capped: false };
  const slice = new SliceClock(env.now);
  for (let block = 0; block < blockCount; block++) {
    if (slice.spent) {
      await env.pause();
      slice.restart();
    }
    if (cancelled()) return null;
    const text = blocks.text(block);
    for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) {
      matches.push({ block, start: at, end: at + needle.length });
      if (matches.length >= MATCH_LIMIT) return { matches, capped: true };
    }
  }
  return { matches, capped: false };
}

/** Reads every block's text ahead of a search, in slices that yield, until `cancelled` says to stop. */
export async function readBlocks(blockCount: number, blocks: FoldedBlocks, env: SearchEnvironment, cancelled: () => boolean): Promise<void> {
  const slice = new SliceClock(env.now);
  for (let block = 0; block < blockCount; block++) {
    if (slice.spent) {
      await env.pause();
      slice.restart();
    }
    if (cancelled()) return;
    blocks.text(block);
  }
}

/**
 * Ranges for spans of the text that `texts` hold joined (offsets ascending and not
 * overlapping), walking the nodes once. A span may run across inline elements.
 */
export function textRanges(texts: readonly Text[], spans: readonly { start: number; end: number }[]): Range[] {
  const ranges: Range[] = [];
  let at = 0;
  let nodeStart = 0;
  const seek = (offset: number, isEnd: boolean): [Text, number] | null => {
    // An end falls in the node it closes, not at the start of the next one.
    while (at < texts.length && (isEnd ? nodeStart + texts[at].data.length < offset : nodeStart + texts[at].data.length <= offset)) {
      nodeStart += texts[at].data.length;
      at++;
    }
    return at < texts.length ? [texts[at], offset - nodeStart] : null;
  };
  for (const span of spans) {
    const start = seek(span.start, false);
    if (!start) break;
    const [startNode, startOffset] = start;
    const end = seek(span.end, true);
    if (!end) break;
    const range = startNode.ownerDocument.createRange();
    range.setStart(startNode, startOffset);
    range.setEnd(end[0], end[1]);
    ranges.push(range);
  }
  return ranges;
}
