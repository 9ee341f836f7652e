import { matchCounter } from '../viewers/tree-search';
import type { FindSource } from './find-source';
import { findInBlocks, FoldedBlocks, readBlocks, type FindMatch, type FindResult, type SearchEnvironment } from './find-text';
import { textRanges } from './find-text';
import type { MatchPainter } from './match-painter';

function sameNodes(a: readonly Node[], b: readonly Node[]): boolean {
  return a.length === b.length && a.every((node, index) => node === b[index]);
}

// A redrawn block (colours, diagrams) has new text nodes; a range whose nodes left the page
// falls back onto the element that held them, so it no longer spans the match.
function inTextNodes(range: Range): boolean {
  const holds = (node: Node) => node.nodeType === Node.TEXT_NODE && node.isConnected;
  return holds(range.startContainer) && holds(range.endContainer);
}

/** Typing waits this long for the next key before searching. */
export const FIND_DELAY_MS = 200;

export interface ReaderFindEnvironment extends SearchEnvironment {
  painter: MatchPainter;
  /** Brings a match into view. */
  reveal(range: Range): void;
  /** Runs the function after the delay; answers a cancel. */
  later(ms: number, run: () => void): () => void;
  locale?: string;
}

/**
 * Find over the rendered text of the reader's blocks: the query, the matches and the current
 * one, painted over the blocks that are in the page. A new query or new content cancels a
 * search under way.
 */
export class ReaderFind {
  query = $state('');
  running = $state(false);
  result = $state.raw<FindResult | null>(null);
  current = $state(0);

  #source: FindSource | null = null;
  #folded: FoldedBlocks | null = null;
  #run = 0;
  #cancelStart: (() => void) | null = null;
  /** Ranges of the painted matches, by block, with the nodes they were made in. */
  #ranges = new Map<number, { nodes: readonly Node[]; ranges: Range[] }>();
  #currentRange: Range | null = null;
  #shown = false;
  /** Counts the readings ahead started; a search or closing the bar stops the one under way. */
  #readingAhead = 0;

  constructor(private readonly env: ReaderFindEnvironment) {}

  get counter(): string {
    return this.query.trim() === '' ? '' : matchCounter(this.running, this.current, this.result, this.env.locale);
  }

  /** The blocks to search; a new source is new content. */
  setSource(source: FindSource | null): void {
    this.#source = source;
    this.contentChanged();
  }

  /** The blocks' text changed: search again at once. */
  contentChanged(): void {
    this.#folded = null;
    this.#dropRanges();
    if (this.query.trim() !== '') this.#start(0);
  }

  /** The query as typed; the search starts after a pause, or at once when `immediate`. */
  search(query: string, immediate = false): void {
    this.query = query;
    this.current = 0;
    this.#start(immediate ? 0 : FIND_DELAY_MS);
  }

  /** Paints the matches again, as the find bar opens or blocks are placed or redrawn. */
  show(): void {
    if (!this.#shown && this.query.trim() === '') void this.#readAhead();
    this.#shown = true;
    this.#paint();
  }

  /** Stops searching and takes the highlights away; the query stays for the next opening. */
  hide(): void {
    this.#shown = false;
    this.#readingAhead++;
    this.#cancel();
    this.running = false;
    this.env.painter.clear();
  }

  next(): Promise<void> {
    return this.#step(1);
  }

  previous(): Promise<void> {
    return this.#step(-1);
  }

  #step(by: number): Promise<void> {
    const count = this.result?.matches.length ?? 0;
    if (count === 0 || this.running) return Promise.resolve();
    this.current = (this.current + by + count) % count;
    return this.#revealCurrent();
  }

  #cancel(): void {
    this.#run++;
    this.#cancelStart?.();
    this.#cancelStart = null;
  }

  #start(delay: number): void {
    this.#cancel();
    const trimmed = this.query.trim();
    const source = this.#source;
    if (trimmed === '' || !source) {
      this.running = false;
      this.result = null;
      this.#dropRanges();
      this.#paint();
      return;
    }
    this.running = true;
    const run = this.#run;
    const begin = () => {
      this.#cancelStart = null;
      // The search reads whatever text is still unread itself.
      this.#readingAhead++;
      void this.#search(source, trimmed, run);
    };
    if (delay === 0) begin();
    else this.#cancelStart = this.env.later(delay, begin);
  }

  #foldedOf(source: FindSource): FoldedBlocks {
    return (this.#folded ??= new FoldedBlocks((index) => source.blockText(index)));
  }

  // A long document's text takes a while to read: the bar, opened without a query, reads it
  // in slices while the query is typed, and the search finds it read.
  async #readAhead(): Promise<void> {
    const source = this.#source;
    if (!source) return;
    const reading = ++this.#readingAhead;
    const folded = this.#foldedOf(source);
    const stale = () => reading !== this.#readingAhead || folded !== this.#folded;
    await readBlocks(source.blockCount, folded, this.env, stale);
  }

  async #search(source: FindSource, query: string, run: number): Promise<void> {
    const folded = this.#foldedOf(source);
    const result = await findInBlocks(source.blockCount, folded, query, this.env, () => run !== this.#run);
    if (!result || run !== this.#run) return;
    this.running = false;
    this.result = result;
    this.current = Math.min(this.current, Math.max(0, result.matches.length - 1));
    this.#dropRanges();
    if (result.matches.length > 0) await this.#revealCurrent();
    else this.#paint();
  }

  async #revealCurrent(): Promise<void> {
    const match = this.result?.matches[this.current];
    const source = this.#source;
    if (!match || !source) return;
    const run = this.#run;
    const nodes = await source.placeBlock(match.block);
    if (run !== this.#run || this.result?.matches[this.current] !== match) return;
    this.#paint(nodes, match.block);
    const range = this.#currentRange;
    if (range) this.env.reveal(range);
  }

  #dropRanges(): void {
    this.#ranges.clear();
    this.#currentRange = null;
  }

  #blockRanges(source: FindSource, block: number, nodes: readonly Node[], matches: readonly FindMatch[]): Range[] {
    const kept = this.#ranges.get(block);
    if (kept && sameNodes(kept.nodes, nodes) && kept.ranges.every(inTextNodes)) return kept.ranges;
    const ranges = textRanges(source.textNodes(nodes), matches);
    this.#ranges.set(block, { nodes, ranges });
    return ranges;
  }

  #paint(placed?: readonly Node[], placedBlock?: number): void {
    if (!this.#shown) return;
    const matches = this.result?.matches ?? [];
    const source = this.#source;
    const all: Range[] = [];
    let currentRange: Range | null = null;
    const currentMatch = matches[this.current];
    for (let i = 0; i < matches.length && source;) {
      const block = matches[i].block;
      let end = i;
      while (end < matches.length && matches[end].block === block) end++;
      const nodes = block === placedBlock ? placed! : source.placedNodes(block);
      if (nodes) {
        const ranges = this.#blockRanges(source, block, nodes, matches.slice(i, end));
        all.push(...ranges);
        if (currentMatch?.block === block) currentRange = ranges[this.current - i] ?? null;
      }
      i = end;
    }
    this.#currentRange = currentRange;
    this.env.painter.paint(all, currentRange);
  }
}
