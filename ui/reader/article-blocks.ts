import { movedBy, samePiece } from './block-diff';
import { tableShape, wholeTable, type BlockShape, type BlockTable, type ListCut } from '../render/block-table';
import type { BlockRunShape } from '../render/render-result';
import { htmlSearchedText, searchedText, type Unsearched } from './searched-text';
import { lastPassing } from './line-map';
import { HeightMap } from './height-map';

/**
 * One top-level block of the render: the HTML it was made from, the nodes that show it
 * while it is placed, and its height once measured at the current layout.
 */
interface Block {
  /** What is parsed to show it. */
  html: string;
  /** Its text in the render when that differs from `html` (a part of a long list). */
  source?: string;
  /** Whether it carries on a long list that an earlier block starts. */
  continues?: boolean;
  nodes: ChildNode[] | null;
  height: number | null;
  /** Whether its HTML holds each marker asked about so far, so that every pass after the first skips it. */
  holds?: Map<string, boolean>;
  shape: BlockShape;
  /** Its first source line, -1 when it has none. */
  line: number;
  /** Where the values of the line marks start in the text of the render's block it shows (on that block's first part). */
  marks?: number[];
  /** The estimate at the column the offsets were last worked out for. */
  estimate?: number;
}

/** The reading column as far as estimates need it, in px. */
export interface ColumnMetrics {
  width: number;
  fontSize: number;
  lineHeight: number;
}

/** The scroll box around the article as the placement sees it; distances count from the top of the first block. */
export interface BlockLayout {
  /** The span on screen, measured from the top of `start`; null while nothing is laid out (everything is placed then). */
  view(start: Element): { top: number; height: number } | null;
  /** Moves what is on screen by `delta` px, so that a block keeps its place while heights above it change. */
  scrollBy(delta: number): void;
  metrics(): ColumnMetrics;
  /**
   * The heights of placed blocks that follow each other, each from where it starts to where
   * the next one starts; the first starts at the end of `above`, the last ends at `below`.
   */
  measure(blocks: readonly (readonly ChildNode[])[], above: Element, below: Element): number[];
}

/**
 * Below this much HTML the whole document ends up placed, so that every element stays in the
 * page for the engine's own search and accessibility tree: its first screens go in first, the
 * rest in the next step, after the first screens have been painted. Placing that rest is one
 * task that grows with it, and this much is about the longest that holds a key back no
 * longer than a tenth of a second on a busy two-core machine. Above it, long lists are
 * placed in the parts the converter cut them into.
 */
export const PLACE_ALL_CHARS = 150_000;

const markedSelector = '[data-line], [data-task-line]';

function moveMark(element: Element, name: string, delta: number): void {
  const value = element.getAttribute(name);
  if (value !== null) element.setAttribute(name, String(Number(value) + delta));
}

function shiftMarks(nodes: readonly ChildNode[], delta: number): void {
  for (const node of nodes) {
    if (!(node instanceof Element)) continue;
    for (const element of [node, ...node.querySelectorAll(markedSelector)]) {
      moveMark(element, 'data-line', delta);
      moveMark(element, 'data-task-line', delta);
    }
  }
}

function sourceOf(block: Block): string {
  return block.source ?? block.html;
}

// The blocks grouped by the block of the render they show.
function piecesOf(blocks: readonly Block[]): { source: string; start: number; marks: number[] }[] {
  const pieces: { source: string; start: number; marks: number[] }[] = [];
  blocks.forEach((block, index) => {
    const last = pieces[pieces.length - 1];
    if (block.continues && last) last.source += sourceOf(block);
    else pieces.push({ source: sourceOf(block), start: index, marks: block.marks ?? [] });
  });
  return pieces;
}

/**
 * About how tall a block will be in the column: its text wrapped at an average character
 * width, code and tables by their rows. Only the scroll bar and the distance to unplaced
 * blocks rest on it; a placed block is measured.
 */
export function estimateHeight({ kind, textLength, rows }: BlockShape, metrics: ColumnMetrics): number {
  const { width, fontSize, lineHeight } = metrics;
  const perLine = Math.max(16, width / (fontSize * 0.5));
  const gap = fontSize;
  switch (kind) {
    case 'heading':
      return Math.ceil(textLength / (perLine / 1.5)) * lineHeight * 1.4 + 1.5 * gap;
    case 'rule':
      return 2 * gap;
    case 'code':
      return (rows + 1) * fontSize * 1.3 + 2 * gap;
    case 'table':
      return rows * (lineHeight + 12) + gap;
    case 'list':
      return Math.max(rows, Math.ceil(textLength / perLine)) * lineHeight + gap;
    default:
      return Math.max(1, Math.ceil(textLength / perLine)) * lineHeight + gap;
  }
}

/** The line marks of a table's block, from its start. */
function marksOf(table: BlockTable, from: number, to: number): number[] {
  const first = lastPassing(table.marks.length, (at) => table.marks[at] < from, -1) + 1;
  const marks: number[] = [];
  for (let at = first; at < table.marks.length && table.marks[at] < to; at++) marks.push(table.marks[at] - from);
  return marks;
}

/** The parts that show a long list: each opens the list again and holds the render's own text of its items. */
function listBlocks(html: string, table: BlockTable, index: number, cut: ListCut, start: number, end: number): Block[] {
  const shape = tableShape(table, index);
  const bodies = [cut.body, ...cut.cuts, end];
  const sources = [start, ...cut.cuts, end];
  return cut.openings.map((opening, part) => {
    const last = part === cut.openings.length - 1;
    const share = (sources[part + 1] - sources[part]) / Math.max(1, end - start);
    return {
      html: opening + html.slice(bodies[part], bodies[part + 1]) + (last ? '' : cut.closing),
      source: html.slice(sources[part], sources[part + 1]),
      continues: part > 0,
      nodes: null,
      height: null,
      shape: { kind: shape.kind, textLength: Math.round(shape.textLength * share), rows: Math.max(1, Math.round(shape.rows * share)) },
      line: part === 0 ? table.lines[index] : cut.cutLines[part - 1],
      marks: part === 0 ? marksOf(table, start, end) : undefined,
    };
  });
}

/** The blocks that show blocks `from`..`to` of a table; long lists in parts when `inParts`. */
function tableBlocks(html: string, table: BlockTable, from: number, to: number, inParts: boolean): Block[] {
  const cuts = inParts ? new Map(table.lists.map((cut) => [cut.block, cut])) : null;
  const blocks: Block[] = [];
  for (let index = from; index < to; index++) {
    const start = table.starts[index];
    const end = table.starts[index + 1] ?? html.length;
    const cut = cuts?.get(index);
    if (cut) blocks.push(...listBlocks(html, table, index, cut, start, end));
    else {
      const marks = marksOf(table, start, end);
      blocks.push({ html: html.slice(start, end), nodes: null, height: null, shape: tableShape(table, index), line: table.lines[index], marks });
    }
  }
  return blocks;
}

/** A render on its way into the article, placed a slice at a time. */
export interface Placement {
  /** The elements placed so far, in order. */
  readonly placed: readonly Element[];
  /**
   * Places the next blocks, about `chars` characters of their HTML and at least one block;
   * returns whether any remain. Between steps the article is a consistent mix of the old
   * render and the new one, so a newer render may be placed against it at any point.
   */
  step(chars?: number): boolean;
}

/**
 * The rendered HTML inside an element, kept as the blocks the converter cut it into. Only the blocks
 * within a few screens of the view are placed in the page; two spacers beside the element
 * stand for the others, at their measured heights or, for blocks never placed at this
 * layout, estimated ones. A new render replaces only the blocks whose HTML changed; blocks
 * after an edit that only moved their source lines are kept and get their line marks moved.
 * In a document over `PLACE_ALL_CHARS` of HTML a long list is kept as the blocks of its
 * parts (the converter's `ListCut`), which a new render keeps or replaces together.
 * A document under `PLACE_ALL_CHARS` of HTML, or one shown where nothing is laid out, is
 * placed whole by the same path.
 */
export class ArticleBlocks {
  readonly #root: HTMLElement;
  readonly #layout: BlockLayout | null;
  #blocks: Block[] = [];
  #chars = 0;
  /** How many blocks carry on a long list placed in parts. */
  #continuing = 0;
  /** Each block's height, measured or estimated at `#estimatedFor`; null until first asked for. */
  #heights: HeightMap | null = null;
  /** Whether the column was looked at since the blocks or their heights last changed. */
  #columnChecked = false;
  #metrics: ColumnMetrics | null = null;
  #ids: Map<string, number> | null = null;
  /** The render's block table: its blocks are the blocks shown, each in one block or in the parts of a long list. */
  #table: BlockTable | null = null;
  #above: HTMLElement | null = null;
  #below: HTMLElement | null = null;
  #placeAll = false;
  /** The next step places only the screens around the view, whatever the document's length. */
  #firstScreens = false;
  /** The column the blocks' estimates were made for. */
  #estimatedFor = '';

  constructor(root: HTMLElement, layout: BlockLayout | null = null) {
    this.#root = root;
    this.#layout = layout;
  }

  get count(): number {
    return this.#blocks.length;
  }

  /**
   * Puts `nodes` in the page where `node` stands (`node` may be among them). When `node`
   * stands at the top level, its block holds them in its place, so that later renders still
   * find every block where they left it.
   */
  swap(node: ChildNode, nodes: readonly ChildNode[]): void {
    if (node.parentNode === this.#root) {
      const block = this.#blocks.find((candidate) => candidate.nodes?.includes(node));
      if (block?.nodes) {
        const index = block.nodes.indexOf(node);
        block.nodes = block.nodes.slice(0, index).concat(nodes, block.nodes.slice(index + 1));
      }
    }
    node.replaceWith(...nodes);
  }

  /** Replaces everything with `html`, cut by `table` (HTML that came without one is one block). */
  replace(html: string, table: BlockTable | null = null): Placement {
    this.#root.replaceChildren();
    const cut = table ?? wholeTable(html);
    this.#setBlocks(tableBlocks(html, cut, 0, cut.starts.length, html.length >= PLACE_ALL_CHARS), cut);
    // No first frame waits on the layout of what lies below it.
    this.#firstScreens = this.#blocks.length > 0;
    return this.#placement();
  }

  /**
   * Shows `html`, cut by `table`, keeping the blocks it shares with what is shown; `lineShift`
   * is how many lines the source gained since. Blocks are kept from the start while they are
   * the same, and from the end while they are the same or differ only in line marks moved by
   * `lineShift` (their placed nodes get the marks moved). Blocks are compared as whole
   * texts, so anything whose output depends on another part of the document (footnote
   * numbers, reference links, ids made unique) is replaced whenever its HTML changes.
   */
  update(html: string, lineShift: number, table: BlockTable | null = null): Placement {
    const cut = table ?? wholeTable(html);
    const shown = this.#blocks;
    const inParts = html.length >= PLACE_ALL_CHARS;
    // Compared piece by piece: a long list's parts are kept or replaced together.
    const pieces = piecesOf(shown);
    const count = cut.starts.length;
    const endOf = (index: number) => cut.starts[index + 1] ?? html.length;
    let head = 0;
    while (head < pieces.length && head < count && samePiece(pieces[head].source, html, cut.starts[head], endOf(head))) head++;
    const shifts: number[] = [];
    for (let kept = 0; pieces.length - 1 - kept >= head && count - 1 - kept >= head; kept++) {
      const piece = pieces[pieces.length - 1 - kept];
      const index = count - 1 - kept;
      const [from, to] = [cut.starts[index], endOf(index)];
      if (samePiece(piece.source, html, from, to)) shifts.push(0);
      else if (lineShift !== 0 && movedBy(piece.source, piece.marks, html, from, to, marksOf(cut, from, to), lineShift)) shifts.push(lineShift);
      else break;
    }
    shifts.reverse();
    const tailPiece = pieces.length - shifts.length;
    if (head === tailPiece && head === count - shifts.length && shifts.every((shift) => shift === 0)) {
      this.#setBlocks(shown, cut);
      return this.#placement();
    }
    const headEnd = pieces[head]?.start ?? shown.length;
    const tailStart = pieces[tailPiece]?.start ?? shown.length;
    // A block that could not be kept may come back unchanged among the new ones, with its height.
    const heights = new Map<string, number>();
    for (const block of shown.slice(headEnd, tailStart)) {
      for (const node of block.nodes ?? []) node.remove();
      if (block.height !== null) heights.set(block.html, block.height);
    }
    const middle = tableBlocks(html, cut, head, count - shifts.length, inParts);
    for (const block of middle) block.height = heights.get(block.html) ?? null;
    const tail: Block[] = [];
    shifts.forEach((shift, at) => {
      const old = shown.slice(pieces[tailPiece + at].start, pieces[tailPiece + at + 1]?.start ?? shown.length);
      if (shift === 0) {
        tail.push(...old);
        return;
      }
      // The moved blocks take the new render's text; their nodes stay, with the marks moved.
      const index = count - shifts.length + at;
      const moved = old.length === 1 ? tableBlocks(html, cut, index, index + 1, false) : tableBlocks(html, cut, index, index + 1, true);
      if (moved.length !== old.length) {
        for (const block of old) for (const node of block.nodes ?? []) node.remove();
        tail.push(...moved);
        return;
      }
      moved.forEach((block, part) => {
        const { nodes, height, holds } = old[part];
        if (nodes) shiftMarks(nodes, shift);
        tail.push({ ...block, nodes, height, holds });
      });
    });
    this.#setBlocks([...shown.slice(0, headEnd), ...middle, ...tail], cut);
    return this.#placement();
  }

  /**
   * Shows `html`, cut by `table`, made from the render shown by replacing `runs` of its
   * blocks: the blocks between the runs are kept without being compared, their placed nodes
   * getting their line marks moved by the shift of the run before them. Compares the blocks
   * as `update` does when the shown blocks are not the ones the runs count.
   */
  patch(html: string, table: BlockTable, runs: readonly BlockRunShape[]): Placement {
    const shown = this.#blocks;
    // Without a long list in parts every block is a piece of its own, and nothing needs counting.
    const starts = this.#continuing === 0 ? null : piecesOf(shown).map((piece) => piece.start);
    const pieceCount = starts ? starts.length : shown.length;
    const startOf = (at: number) => (starts ? (starts[at] ?? shown.length) : Math.min(at, shown.length));
    const added = runs.reduce((sum, run) => sum + run.added - run.removed, 0);
    if (pieceCount + added !== table.starts.length || runs.some((run) => run.from + run.removed > pieceCount)) {
      return this.update(html, runs.at(-1)?.shift ?? 0, table);
    }
    const inParts = html.length >= PLACE_ALL_CHARS;
    let blocks: Block[] = [];
    let piece = 0;
    let block = 0;
    let shift = 0;
    const blocksOf = (at: number) => shown.slice(startOf(at), startOf(at + 1));
    // The shown pieces up to `end` as the new blocks from `block`, their marks moved by `by`; unmoved ones taken over whole.
    const keepUpTo = (end: number, by: number) => {
      if (by === 0) {
        blocks = blocks.concat(shown.slice(startOf(piece), startOf(end)));
        block += end - piece;
        piece = end;
      }
      for (; piece < end; piece++, block++) for (const moved of kept(piece, block, by)) blocks.push(moved);
    };
    // The shown piece `at` as the new block `index`, its marks moved by `by`.
    const kept = (at: number, index: number, by: number): Block[] => {
      const old = blocksOf(at);
      if (by === 0) return old;
      const moved = tableBlocks(html, table, index, index + 1, old.length > 1);
      if (moved.length !== old.length) {
        for (const gone of old) for (const node of gone.nodes ?? []) node.remove();
        return moved;
      }
      return moved.map((next, part) => {
        const { nodes, height, holds } = old[part];
        if (nodes) shiftMarks(nodes, by);
        return { ...next, nodes, height, holds };
      });
    };
    // Whether the shown piece `at` is the new block `index` but for marks moved by `by`.
    const same = (at: number, index: number, by: number): boolean => {
      const [from, to] = [table.starts[index], table.starts[index + 1] ?? html.length];
      const first = startOf(at);
      const source = blocksOf(at).map(sourceOf).join('');
      const marks = shown[first].marks ?? [];
      return by === 0 ? samePiece(source, html, from, to) : movedBy(source, marks, html, from, to, marksOf(table, from, to), by);
    };
    for (const run of runs) {
      keepUpTo(run.from, shift);
      // Within the run, the blocks it did not change after all keep their nodes too.
      let removed = run.removed;
      let added = run.added;
      while (removed > 0 && added > 0 && same(piece, block, shift)) {
        keepUpTo(piece + 1, shift);
        removed--;
        added--;
      }
      let tail = 0;
      while (tail < removed && tail < added && same(piece + removed - 1 - tail, block + added - 1 - tail, run.shift)) tail++;
      const heights = new Map<string, number>();
      for (let at = piece; at < piece + removed - tail; at++) {
        for (const gone of blocksOf(at)) {
          for (const node of gone.nodes ?? []) node.remove();
          if (gone.height !== null) heights.set(gone.html, gone.height);
        }
      }
      const fresh = tableBlocks(html, table, block, block + added - tail, inParts);
      for (const next of fresh) next.height = heights.get(next.html) ?? null;
      blocks = blocks.concat(fresh);
      piece += removed - tail;
      block += added - tail;
      keepUpTo(piece + tail, run.shift);
      shift = run.shift;
    }
    keepUpTo(pieceCount, shift);
    this.#setBlocks(blocks, table);
    return this.#placement();
  }

  /**
   * Places the blocks the view needs now and takes away those far from it, keeping the
   * block at the top of the view where it is; answers the elements it placed.
   */
  fill(): Element[] {
    const placement = this.#placement();
    placement.step();
    return [...placement.placed];
  }

  /** Whether the placed blocks reach far enough around the view that no blank can show. */
  covered(): boolean {
    const [from, to] = this.#wanted(0.5);
    for (let index = from; index < to; index++) if (!this.#blocks[index].nodes) return false;
    return true;
  }

  /** Places every block, for a printout or a copy of the whole; until the next `fill`. */
  placeAll(): Element[] {
    this.#placeAll = true;
    const placed = this.fill();
    this.#placeAll = false;
    return placed;
  }

  /**
   * Forgets every measured height, since the column's width, type or theme changed, and
   * measures the placed blocks again, keeping the block at the top of the view where it is.
   */
  relayout(): Element[] {
    const anchor = this.#anchor();
    for (const block of this.#blocks) block.height = null;
    this.#heights = null;
    const from = this.#blocks.findIndex((block) => block.nodes);
    if (from >= 0 && this.#above) {
      let to = from;
      while (to < this.#blocks.length && this.#blocks[to].nodes) to++;
      this.#settle(from, to, anchor);
    }
    return this.fill();
  }

  /** Places a block and the screens around it, first scrolling to where it would be when it is not placed; answers the elements placed. */
  reveal(index: number): Element[] {
    const view = this.#view();
    if (this.#blocks[index] && !this.#blocks[index].nodes && view) this.#layout?.scrollBy(this.offsetOf(index) - view.top);
    return this.fill();
  }

  /** The block holding a source line: the last one starting at or before it. */
  blockOfLine(line: number): number {
    return Math.max(
      0,
      lastPassing(this.#blocks.length, (index) => this.#firstLine(index) <= line, 0),
    );
  }

  /** The block holding the element with that id, or -1. */
  blockOfId(id: string): number {
    if (!this.#ids) {
      const ids = new Map<string, number>();
      const table = this.#table;
      const firsts = piecesOf(this.#blocks).map((piece) => piece.start);
      table?.ids.forEach((found, index) => {
        const first = firsts[table.idBlocks[index]];
        if (first !== undefined) ids.set(found, first);
      });
      this.#ids = ids;
    }
    const first = this.#ids.get(id);
    if (first === undefined) return -1;
    // In a list placed in parts, the part whose HTML holds it.
    const attribute = ` id="${id}"`;
    for (let index = first; index < this.#blocks.length && (index === first || this.#blocks[index].continues); index++) {
      if (this.#blocks[index].html.includes(attribute)) return index;
    }
    return first;
  }

  /** Where a block starts, in px from the top of the first block. */
  offsetOf(index: number): number {
    return this.#map().offsetOf(Math.max(0, Math.min(index, this.#blocks.length)));
  }

  /** The nodes showing a block, or null while it is not placed. */
  nodesOf(index: number): readonly ChildNode[] | null {
    return this.#blocks[index]?.nodes ?? null;
  }

  /** The text find searches in a block, placed or not, leaving out what `skip` names. */
  textOf(index: number, skip: Unsearched): string {
    const block = this.#blocks[index];
    if (!block) return '';
    return block.nodes ? searchedText(block.nodes, skip) : htmlSearchedText(block.html, skip, this.#root.ownerDocument);
  }

  /**
   * The elements matching `selector` in the blocks that are not placed, parsed apart from
   * the page, so nothing in them loads; only blocks whose HTML holds `marker` are parsed.
   */
  unplacedElements(selector: string, marker: string): Element[] {
    const found: Element[] = [];
    const template = this.#root.ownerDocument.createElement('template');
    for (const block of this.#blocks) {
      if (block.nodes) continue;
      const holds = (block.holds ??= new Map());
      let held = holds.get(marker);
      if (held === undefined) {
        held = block.html.includes(marker);
        holds.set(marker, held);
      }
      if (!held) continue;
      template.innerHTML = block.html;
      found.push(...template.content.querySelectorAll(selector));
    }
    return found;
  }

  // The blocks kept at either end are found by identity, so that only the run between them
  // is counted and estimated again.
  #setBlocks(blocks: Block[], table: BlockTable): void {
    const shown = this.#blocks;
    let head = 0;
    while (head < shown.length && head < blocks.length && shown[head] === blocks[head]) head++;
    let tail = 0;
    while (tail < shown.length - head && tail < blocks.length - head && shown[shown.length - 1 - tail] === blocks[blocks.length - 1 - tail]) tail++;
    const added = blocks.slice(head, blocks.length - tail);
    for (const block of shown.slice(head, shown.length - tail)) {
      this.#chars -= block.html.length;
      if (block.continues) this.#continuing--;
    }
    for (const block of added) {
      this.#chars += block.html.length;
      if (block.continues) this.#continuing++;
    }
    this.#heights?.splice(
      head,
      shown.length - head - tail,
      added.map((block) => this.#heightOf(block, this.#metrics)),
    );
    this.#blocks = blocks;
    this.#table = table;
    this.#columnChecked = false;
    this.#ids = null;
  }

  // A block without a source line takes the line of the nearest block before it that has one.
  #firstLine(index: number): number {
    for (let at = index; at >= 0; at--) {
      const { line } = this.#blocks[at];
      if (line >= 0) return line;
    }
    return 0;
  }

  #view(): { top: number; height: number } | null {
    return this.#layout?.view(this.#above ?? this.#root) ?? null;
  }

  #virtual(): boolean {
    return !this.#placeAll && (this.#firstScreens || this.#chars >= PLACE_ALL_CHARS) && this.#view() != null;
  }

  // Each estimate is made once per column, not on every placement.
  #heightOf(block: Block, metrics: ColumnMetrics | null): number {
    if (block.height !== null) return block.height;
    if (!metrics) return 0;
    return (block.estimate ??= estimateHeight(block.shape, metrics));
  }

  // Built whole only when the column changes; a new render or a measurement changes what it changed.
  #map(): HeightMap {
    if (!this.#columnChecked || !this.#heights) {
      this.#columnChecked = true;
      const metrics = this.#layout?.metrics() ?? null;
      const column = metrics ? `${metrics.width} ${metrics.fontSize} ${metrics.lineHeight}` : '';
      this.#metrics = metrics;
      if (column !== this.#estimatedFor || !this.#heights) {
        if (column !== this.#estimatedFor) for (const block of this.#blocks) block.estimate = undefined;
        this.#estimatedFor = column;
        this.#heights = new HeightMap(this.#blocks.map((block) => this.#heightOf(block, metrics)));
      }
    }
    return this.#heights;
  }

  // The blocks from the one `screens` view heights above the view to the one as far below it.
  #wanted(screens: number): [number, number] {
    const count = this.#blocks.length;
    const view = this.#virtual() ? this.#view() : null;
    if (!view) return [0, count];
    const heights = this.#map();
    const margin = Math.max(view.height, 400) * screens;
    const from = heights.lastStarting((offset) => offset <= view.top - margin, 0);
    const to = heights.lastStarting((offset) => offset < view.top + view.height + margin, 0) + 1;
    return [from, to];
  }

  // The block at the top of the view and how far into it the view starts.
  #anchor(): { index: number; into: number } | null {
    const view = this.#view();
    if (!view || !this.#virtual() || view.top <= 0) return null;
    const heights = this.#map();
    const count = this.#blocks.length;
    // With the end in view (End pressed, or the last page read) the end stays in view.
    if (view.top + view.height >= heights.total) return { index: count, into: view.top - heights.total };
    const index = heights.lastStarting((offset) => offset <= view.top, 0);
    return { index, into: view.top - heights.offsetOf(index) };
  }

  #spacers(): [HTMLElement, HTMLElement] {
    if (!this.#above || !this.#below) {
      const spacer = () => {
        const element = this.#root.ownerDocument.createElement('div');
        element.className = 'reader-spacer';
        element.setAttribute('aria-hidden', 'true');
        return element;
      };
      this.#above = spacer();
      this.#below = spacer();
      this.#root.before(this.#above);
      this.#root.after(this.#below);
    }
    return [this.#above, this.#below];
  }

  // Places the unplaced blocks the view wants, a slice at a time, after taking away the
  // placed ones it no longer wants. Each block is parsed on its own: the converter's cut
  // makes every block whole.
  #placement(): Placement {
    const placed: Element[] = [];
    let done = false;
    const step = (chars = Infinity): boolean => {
      if (done) return false;
      const anchor = this.#anchor();
      const [from, to] = this.#wanted(2);
      const virtual = this.#virtual();
      const blocks = this.#blocks;
      for (let index = 0; index < blocks.length; index++) {
        const block = blocks[index];
        if (block.nodes && (index < from || index >= to)) {
          for (const node of block.nodes) node.remove();
          block.nodes = null;
        }
      }
      let index = from;
      while (index < to && blocks[index].nodes) index++;
      const template = this.#root.ownerDocument.createElement('template');
      // Away from the top only a few screens are wanted: they go in at once, so no gap is left between placed blocks.
      for (let budget = virtual ? Infinity : chars; index < to && budget > 0;) {
        let end = index + 1;
        let length = blocks[index].html.length;
        for (; end < to && !blocks[end].nodes && length + blocks[end].html.length <= budget; end++) length += blocks[end].html.length;
        budget -= length;
        const fragment = this.#root.ownerDocument.createDocumentFragment();
        for (const block of blocks.slice(index, end)) {
          template.innerHTML = block.html;
          block.nodes = [...template.content.childNodes];
          for (const node of block.nodes) if (node instanceof Element) placed.push(node);
          fragment.append(template.content);
        }
        let next = end;
        while (next < blocks.length && !blocks[next].nodes?.length) next++;
        const before = blocks[next]?.nodes?.[0] ?? null;
        this.#root.insertBefore(fragment, before);
        index = end;
        while (index < to && blocks[index].nodes) index++;
      }
      // Spacers stand for blocks left out; a document that fits its first screens needs none.
      if ((virtual && (from > 0 || to < blocks.length)) || this.#above) this.#settle(from, to, anchor);
      // After the first screens of a document placed whole, its rest follows in the next step.
      const firstScreens = this.#firstScreens;
      this.#firstScreens = false;
      done = index >= to && !(firstScreens && !this.#virtual() && blocks.some((block) => !block.nodes));
      return !done;
    };
    return { placed, step };
  }

  // Sizes the spacers for the blocks outside `from`..`to`, measures the placed ones and
  // scrolls by what the measured heights moved the anchor block.
  #settle(from: number, to: number, anchor: { index: number; into: number } | null): void {
    const [above, below] = this.#spacers();
    const placedRun: Block[] = [];
    for (let index = from; index < to && this.#blocks[index].nodes; index++) placedRun.push(this.#blocks[index]);
    const map = this.#map();
    above.style.height = `${map.offsetOf(from)}px`;
    below.style.height = `${map.total - map.offsetOf(from + placedRun.length)}px`;
    if (this.#layout && placedRun.length > 0) {
      const heights = this.#layout.measure(
        placedRun.map((block) => block.nodes ?? []),
        above,
        below,
      );
      placedRun.forEach((block, at) => {
        block.height = heights[at];
      });
      this.#columnChecked = false;
      const measured = this.#map();
      placedRun.forEach((block, at) => measured.set(from + at, this.#heightOf(block, this.#metrics)));
      below.style.height = `${measured.total - measured.offsetOf(from + placedRun.length)}px`;
    }
    const view = anchor && this.#view();
    if (anchor && view) this.#layout?.scrollBy(this.offsetOf(anchor.index) + anchor.into - view.top);
  }
}

/** Measures placed blocks in the page: the distance from each block's start to the next one's. */
export function measureBlocks(blocks: readonly (readonly ChildNode[])[], above: Element, below: Element): number[] {
  const starts = blocks.map((nodes) => {
    const element = nodes.find((node): node is Element => node instanceof Element);
    return element ? element.getBoundingClientRect().top : null;
  });
  starts[0] = above.getBoundingClientRect().bottom;
  const end = below.getBoundingClientRect().top;
  const heights: number[] = [];
  for (let index = 0; index < blocks.length; index++) {
    const start = starts[index] ?? starts[index - 1] ?? 0;
    let next = end;
    for (let later = index + 1; later < blocks.length; later++) {
      if (starts[later] !== null) {
        next = starts[later] as number;
        break;
      }
    }
    heights.push(Math.max(0, next - start));
  }
  return heights;
}
