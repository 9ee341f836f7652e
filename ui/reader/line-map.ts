/** A source line and the offset, from the top of the scrolled content, where its element starts. */
export interface LinePoint {
  line: number;
  offset: number;
}

/** A marked element as measured: its source line (NaN when unreadable) and offset, null when not laid out. */
export interface MeasuredMark {
  line: number;
  offset: number | null;
}

/**
 * Keeps the marks that increase in both line and offset, in document order. Marks out of
 * step (floated or absolutely placed content, nested blocks starting on the same line) are
 * dropped, so both lookups below can interpolate between neighbours.
 */
export function buildLineMap(marks: Iterable<MeasuredMark>): LinePoint[] {
  const map: LinePoint[] = [];
  for (const { line, offset } of marks) {
    if (!Number.isFinite(line) || offset === null) continue;
    const last = map.at(-1);
    if (last && (offset < last.offset || line <= last.line)) continue;
    map.push({ line, offset });
  }
  return map;
}

/** The last index below `count` that passes `test`, or `none` when none does; the indices that pass come first. */
export function lastPassing(count: number, test: (index: number) => boolean, none: number): number {
  let low = none;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (test(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The last index whose point passes `test` (the first when none does); the map is sorted for both tests.
function lastIndexAtMost(map: readonly LinePoint[], test: (point: LinePoint) => boolean): number {
  return lastPassing(map.length, (index) => test(map[index]), 0);
}

/** The fractional source line at a content offset. */
export function lineAtOffset(map: readonly LinePoint[], y: number): number {
  if (map.length === 0) return 0;
  const first = map[0];
  if (y < first.offset) return (first.line * y) / Math.max(1, first.offset);
  const index = lastIndexAtMost(map, (point) => point.offset <= y);
  const here = map[index];
  const next = map[index + 1];
  if (!next) return here.line;
  const span = next.offset - here.offset;
  const fraction = span > 0 ? Math.min(1, (y - here.offset) / span) : 0;
  return here.line + fraction * (next.line - here.line);
}

/** The content offset of a fractional source line. */
export function offsetOfLine(map: readonly LinePoint[], line: number): number {
  if (map.length === 0) return 0;
  const index = lastIndexAtMost(map, (point) => point.line <= line);
  const here = map[index];
  const next = map[index + 1];
  if (line <= here.line || !next) return here.offset;
  return here.offset + ((line - here.line) / (next.line - here.line)) * (next.offset - here.offset);
}

const marked = '[data-line]';

/**
 * The line map of an article, measured where a lookup lands instead of built whole: a
 * lookup finds its top-level block by bisection (a handful of reads once layout is done)
 * and measures only the marks of that block and its neighbours. Built whole, the map of a
 * long document measures tens of thousands of elements after every render and resize.
 *
 * A lookup widens its window of blocks until the map of the window holds an accepted mark
 * before the one it interpolates from (so the window's first marks were accepted the way
 * the whole map would have accepted them) and the mark after it, or the window reaches the
 * document's first or last block; so for marks laid out in document order its answers equal
 * those of the map built whole.
 *
 * A block's marks are measured once for its box and its lines: while the block keeps its
 * width and height, they keep their distances from its top, so a scroll (one lookup per
 * frame) reads only the boxes of a few blocks, not thousands of marks. A block kept by a new
 * render that only moved its source lines keeps its box but has its marks renumbered, all
 * by the same amount, so its first mark's line tells a measurement that still holds.
 */
export class LineMapReader {
  readonly #scroller: HTMLElement;
  readonly #article: HTMLElement;
  readonly #measured = new WeakMap<Element, { width: number; height: number; line: string | null; marks: MeasuredMark[] }>();

  constructor(scroller: HTMLElement, article: HTMLElement) {
    this.#scroller = scroller;
    this.#article = article;
  }

  /** The fractional source line at a content offset. */
  lineAt(y: number): number {
    const origin = this.#origin();
    const found = this.#lastBlock((block) => this.#top(block, origin) <= y);
    const map = this.#window(found, origin, (point) => point.offset <= y);
    return lineAtOffset(map, y);
  }

  /** The content offset of a fractional source line. */
  offsetOf(line: number): number {
    const origin = this.#origin();
    const found = this.#lastBlock((block) => firstLineOf(block) <= line);
    const map = this.#window(found, origin, (point) => point.line <= line);
    return offsetOfLine(map, line);
  }

  #origin(): number {
    return this.#scroller.getBoundingClientRect().top - this.#scroller.scrollTop;
  }

  // The last block passing `test`, -1 when none does; blocks are in order for both tests.
  #lastBlock(test: (block: Element) => boolean): number {
    const blocks = this.#article.children;
    return lastPassing(blocks.length, (index) => test(blocks[index]), -1);
  }

  // A block without a layout box (hidden) takes the top of the next one that has one.
  #top(block: Element, origin: number): number {
    for (let at: Element | null = block; at; at = at.nextElementSibling) {
      if (at.getClientRects().length > 0) return at.getBoundingClientRect().top - origin;
    }
    return Infinity;
  }

  // The map of the blocks around `found`, widened until the last point passing `test` has an
  // accepted point before it and one after it, or the window holds the document's end there.
  #window(found: number, origin: number, test: (point: LinePoint) => boolean): LinePoint[] {
    const blocks = this.#article.children;
    const last = blocks.length - 1;
    const measured = new Map<number, MeasuredMark[]>();
    const marksOf = (index: number) => {
      let marks = measured.get(index);
      if (!marks) {
        marks = this.#marksOf(blocks[index], origin);
        measured.set(index, marks);
      }
      return marks;
    };
    let start = Math.max(0, found - 1);
    let end = Math.min(last, found + 1);
    for (;;) {
      const marks: MeasuredMark[] = [];
      // One at a time: a long list is one block with more marks than a call takes arguments.
      for (let index = start; index <= end; index++) for (const mark of marksOf(index)) marks.push(mark);
      const map = buildLineMap(marks);
      const here = map.length > 0 && test(map[0]) ? lastIndexAtMost(map, test) : -1;
      const widenBack = start > 0 && here < 1;
      const widenForward = end < last && here === map.length - 1;
      if (!widenBack && !widenForward) return map;
      const width = end - start + 1;
      if (widenBack) start = Math.max(0, start - width);
      if (widenForward) end = Math.min(last, end + width);
    }
  }

  // The block's marks relative to the scrolled content, from the ones measured for its box.
  #marksOf(block: Element, origin: number): MeasuredMark[] {
    const box = block.getBoundingClientRect();
    const line = firstMark(block)?.getAttribute('data-line') ?? null;
    let known = this.#measured.get(block);
    if (!known || known.width !== box.width || known.height !== box.height || known.line !== line) {
      known = { width: box.width, height: box.height, line, marks: measureBlock(block, box.top) };
      this.#measured.set(block, known);
    }
    const top = box.top - origin;
    return known.marks.map(({ line, offset }) => ({ line, offset: offset === null ? null : offset + top }));
  }
}

// The block itself when it is marked, else the first marked element inside it.
function firstMark(block: Element): Element | null {
  return block.matches(marked) ? block : block.querySelector(marked);
}

// The first source line marked in a block; a block without one takes the next block's.
function firstLineOf(block: Element): number {
  for (let at: Element | null = block; at; at = at.nextElementSibling) {
    const mark = firstMark(at);
    const line = Number(mark?.getAttribute('data-line'));
    if (mark && Number.isFinite(line)) return line;
  }
  return Infinity;
}

/** Measures the marks of one top-level block, itself included, relative to the scrolled content. */
function measureBlock(block: Element, origin: number): MeasuredMark[] {
  const elements = [...block.querySelectorAll(marked)];
  if (block.matches(marked)) elements.unshift(block);
  return elements.map((element) => {
    const line = Number(element.getAttribute('data-line'));
    if (element.getClientRects().length === 0) return { line, offset: null };
    return { line, offset: element.getBoundingClientRect().top - origin };
  });
}
