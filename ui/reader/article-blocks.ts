import { diffBlocks } from './block-diff';
import { blockShape, firstLineMark, tableShape, type BlockShape, type BlockTable } from '../render/block-table';
import { splitBlocks } from '../render/html-blocks';
import { htmlText } from './html-text';
import { lastPassing } from './line-map';

/**
 * One top-level block of the render: the HTML it was made from, the nodes that show it
 * while it is placed, and its height once measured at the current layout.
 */
interface Block {
  html: string;
  nodes: ChildNode[] | null;
  height: number | null;
  /** Whether its HTML holds each marker asked about so far, so that every pass after the first skips it. */
  holds?: Map<string, boolean>;
  /** Read from the HTML when first needed, unless the render's block table has it. */
  shape?: BlockShape;
  line?: number;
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
 * Below this much HTML the whole document is placed: laying it out takes less than a frame,
 * and every element stays in the page for the engine's own search and accessibility tree.
 */
export const PLACE_ALL_CHARS = 200_000;

const markedSelector = '[data-line], [data-task-line]';

// Parsed nodes grouped the way `splitBlocks` cuts HTML: each element starts a block,
// anything else joins the block before it.
function groupNodes(nodes: Iterable<ChildNode>): ChildNode[][] {
  const groups: ChildNode[][] = [];
  for (const node of nodes) {
    if (node.nodeType === Node.ELEMENT_NODE || groups.length === 0) groups.push([node]);
    else groups[groups.length - 1].push(node);
  }
  return groups;
}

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

// The values of the id attributes in HTML as the converter and the sanitizer write it; a
// plain search, since a long document's whole HTML is read on the first jump to an id.
function* idsIn(html: string): Generator<string> {
  for (let at = html.indexOf(' id="'); at >= 0; at = html.indexOf(' id="', at + 5)) {
    const end = html.indexOf('"', at + 5);
    if (end < 0) return;
    yield html.slice(at + 5, end);
  }
}

/**
 * About how tall a block will be in the column: its text wrapped at an average character
 * width, code and tables by their rows. Only the scroll bar and the distance to unplaced
 * blocks rest on it; a placed block is measured.
 */
function shapeHeight({ kind, textLength, rows }: BlockShape, metrics: ColumnMetrics): number {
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

/** The estimated height of a block of `html`. */
export function estimateHeight(html: string, metrics: ColumnMetrics): number {
  return shapeHeight(blockShape(html), metrics);
}

/** Blocks `from`..`to` of a table, with their shapes and first lines. */
function tableBlocks(html: string, table: BlockTable, from: number, to: number): Block[] {
  const blocks: Block[] = [];
  for (let index = from; index < to; index++) {
    const end = index + 1 < table.starts.length ? table.starts[index + 1] : html.length;
    blocks.push({ html: html.slice(table.starts[index], end), nodes: null, height: null, shape: tableShape(table, index), line: table.lines[index] });
  }
  return blocks;
}

/** The table's block starting at `offset`, or -1 when none does. */
function blockStartingAt(table: BlockTable, offset: number): number {
  const index = lastPassing(table.starts.length, (at) => table.starts[at] <= offset, -1);
  return index >= 0 && table.starts[index] === offset ? index : -1;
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
 * The rendered HTML inside an element, kept as its list of top-level blocks. Only the blocks
 * within a few screens of the view are placed in the page; two spacers beside the element
 * stand for the others, at their measured heights or, for blocks never placed at this
 * layout, estimated ones. A new render replaces only the blocks whose HTML changed; blocks
 * after an edit that only moved their source lines are kept and get their line marks moved.
 * A document under `PLACE_ALL_CHARS` of HTML, or one shown where nothing is laid out, is
 * placed whole by the same path.
 */
export class ArticleBlocks {
  readonly #root: HTMLElement;
  readonly #layout: BlockLayout | null;
  #blocks: Block[] = [];
  #chars = 0;
  #offsets: number[] | null = null;
  #ids: Map<string, number> | null = null;
  /** The render's block table while the blocks are the ones it describes, in its order. */
  #table: BlockTable | null = null;
  #above: HTMLElement | null = null;
  #below: HTMLElement | null = null;
  #placeAll = false;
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

  /** Replaces everything with `html`, cut by `table` when the render brought one. */
  replace(html: string, table: BlockTable | null = null): Placement {
    this.#root.replaceChildren();
    if (table) this.#setBlocks(tableBlocks(html, table, 0, table.starts.length), table);
    else this.#setBlocks(splitBlocks(html).map((piece) => ({ html: piece, nodes: null, height: null })));
    return this.#placement(() => html);
  }

  /**
   * Shows `html`, keeping the blocks it shares with what is shown; `lineShift` is how many
   * lines the source gained since. The new blocks are taken from `table` when the render
   * brought one and its cut agrees with the kept blocks.
   */
  update(html: string, lineShift: number, table: BlockTable | null = null): Placement {
    const shown = this.#blocks;
    let cutByTable: [number, number] | null = null;
    const blockAt = (offset: number) => (!table ? -1 : offset === html.length ? table.starts.length : blockStartingAt(table, offset));
    const cut = (from: number, to: number): Block[] => {
      const first = blockAt(from);
      const end = blockAt(to);
      if (table && first >= 0 && end >= 0) {
        cutByTable = [first, end];
        return tableBlocks(html, table, first, end);
      }
      return splitBlocks(html.slice(from, to)).map((piece) => ({ html: piece, nodes: null, height: null }));
    };
    const diff = diffBlocks(shown.map((block) => block.html), html, lineShift, cut);
    const tailStart = shown.length - diff.tail.length;
    if (diff.head === tailStart && diff.middle.length === 0 && diff.tail.every(({ shift }) => shift === 0)) return this.#placement(() => html);
    // A block the diff could not keep may come back unchanged among the new ones, with its height.
    const heights = new Map<string, number>();
    for (const block of shown.slice(diff.head, tailStart)) {
      for (const node of block.nodes ?? []) node.remove();
      if (block.height !== null) heights.set(block.html, block.height);
    }
    const tail = diff.tail.map(({ html: moved, shift }, index): Block => {
      const block = shown[tailStart + index];
      if (shift !== 0 && block.nodes) shiftMarks(block.nodes, shift);
      return { html: moved, nodes: block.nodes, height: block.height, holds: block.holds, shape: block.shape, estimate: block.estimate };
    });
    for (const block of diff.middle) block.height = heights.get(block.html) ?? null;
    // The table speaks for every block only when its cut met the kept ones where they end.
    const [first, end] = cutByTable ?? [-1, -1];
    const aligned = table !== null && first === diff.head && end === table.starts.length - tail.length;
    this.#setBlocks([...shown.slice(0, diff.head), ...diff.middle, ...tail], aligned ? table : null);
    return this.#placement(() => html);
  }

  /**
   * Places the blocks the view needs now and takes away those far from it, keeping the
   * block at the top of the view where it is; answers the elements it placed.
   */
  fill(): Element[] {
    const placement = this.#placement(() => this.#joined());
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
    this.#offsets = null;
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
    return Math.max(0, lastPassing(this.#blocks.length, (index) => this.#firstLine(index) <= line, 0));
  }

  /** The block holding the element with that id, or -1. */
  blockOfId(id: string): number {
    if (!this.#ids) {
      const ids = new Map<string, number>();
      const table = this.#table;
      if (table) table.ids.forEach((found, index) => ids.set(found, table.idBlocks[index]));
      else {
        this.#blocks.forEach((block, index) => {
          for (const found of idsIn(block.html)) if (!ids.has(found)) ids.set(found, index);
        });
      }
      this.#ids = ids;
    }
    return this.#ids.get(id) ?? -1;
  }

  /** Where a block starts, in px from the top of the first block. */
  offsetOf(index: number): number {
    return this.#offsetTable()[Math.max(0, Math.min(index, this.#blocks.length))];
  }

  /** The nodes showing a block, or null while it is not placed. */
  nodesOf(index: number): readonly ChildNode[] | null {
    return this.#blocks[index]?.nodes ?? null;
  }

  /** A block's rendered text, placed or not. */
  textOf(index: number): string {
    const block = this.#blocks[index];
    if (!block) return '';
    if (block.nodes) return block.nodes.map((node) => node.textContent ?? '').join('');
    const text = htmlText(block.html);
    if (text !== null) return text;
    const template = this.#root.ownerDocument.createElement('template');
    template.innerHTML = block.html;
    return template.content.textContent ?? '';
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

  #setBlocks(blocks: Block[], table: BlockTable | null = null): void {
    this.#blocks = blocks;
    this.#table = table;
    this.#chars = blocks.reduce((sum, block) => sum + block.html.length, 0);
    this.#offsets = null;
    this.#ids = null;
  }

  #joined(): string {
    return this.#blocks.map((block) => block.html).join('');
  }

  // A block without a line mark takes the line of the nearest marked block before it.
  #firstLine(index: number): number {
    for (let at = index; at >= 0; at--) {
      const block = this.#blocks[at];
      block.line ??= firstLineMark(block.html);
      if (block.line >= 0) return block.line;
    }
    return 0;
  }

  #view(): { top: number; height: number } | null {
    return this.#layout?.view(this.#above ?? this.#root) ?? null;
  }

  #virtual(): boolean {
    return !this.#placeAll && this.#chars >= PLACE_ALL_CHARS && this.#view() != null;
  }

  // Estimates read every block's HTML: each is made once per column, not on every placement.
  #heightOf(block: Block, metrics: ColumnMetrics | null): number {
    if (block.height !== null) return block.height;
    if (!metrics) return 0;
    return (block.estimate ??= shapeHeight((block.shape ??= blockShape(block.html)), metrics));
  }

  #offsetTable(): number[] {
    if (this.#offsets) return this.#offsets;
    const metrics = this.#layout?.metrics() ?? null;
    const column = metrics ? `${metrics.width} ${metrics.fontSize} ${metrics.lineHeight}` : '';
    if (column !== this.#estimatedFor) {
      for (const block of this.#blocks) block.estimate = undefined;
      this.#estimatedFor = column;
    }
    const offsets = [0];
    for (const block of this.#blocks) offsets.push(offsets[offsets.length - 1] + this.#heightOf(block, metrics));
    this.#offsets = offsets;
    return offsets;
  }

  // The blocks from the one `screens` view heights above the view to the one as far below it.
  #wanted(screens: number): [number, number] {
    const count = this.#blocks.length;
    const view = this.#virtual() ? this.#view() : null;
    if (!view) return [0, count];
    const offsets = this.#offsetTable();
    const margin = Math.max(view.height, 400) * screens;
    const from = lastPassing(count, (index) => offsets[index] <= view.top - margin, 0);
    const to = lastPassing(count, (index) => offsets[index] < view.top + view.height + margin, 0) + 1;
    return [from, to];
  }

  // The block at the top of the view and how far into it the view starts.
  #anchor(): { index: number; into: number } | null {
    const view = this.#view();
    if (!view || !this.#virtual() || view.top <= 0) return null;
    const offsets = this.#offsetTable();
    const count = this.#blocks.length;
    // With the end in view (End pressed, or the last page read) the end stays in view.
    if (view.top + view.height >= offsets[count]) return { index: count, into: view.top - offsets[count] };
    const index = lastPassing(count, (at) => offsets[at] <= view.top, 0);
    return { index, into: view.top - offsets[index] };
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
  // placed ones it no longer wants; `html` answers the whole render, which only a parser
  // that disagrees with the cut needs, so scrolling does not join the document anew.
  #placement(html: () => string): Placement {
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
      // Away from the top only a few screens are wanted: they go in at once, so no gap is left between placed blocks.
      for (let budget = virtual ? Infinity : chars; index < to && budget > 0; ) {
        let end = index + 1;
        let length = blocks[index].html.length;
        for (; end < to && !blocks[end].nodes && length + blocks[end].html.length <= budget; end++) length += blocks[end].html.length;
        budget -= length;
        const run = blocks.slice(index, end);
        const template = this.#root.ownerDocument.createElement('template');
        template.innerHTML = run.map((block) => block.html).join('');
        const groups = groupNodes([...template.content.childNodes]);
        if (groups.length !== run.length) {
          this.#replaceAtOnce(html());
          placed.length = 0;
          for (const child of this.#root.children) placed.push(child);
          done = true;
          return false;
        }
        const before = blocks.slice(end).find((block) => block.nodes)?.nodes?.[0] ?? null;
        this.#root.insertBefore(template.content, before);
        run.forEach((block, at) => {
          block.nodes = groups[at];
          for (const node of groups[at]) if (node instanceof Element) placed.push(node);
        });
        index = end;
        while (index < to && blocks[index].nodes) index++;
      }
      if (virtual || this.#above) this.#settle(from, to, anchor);
      done = index >= to;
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
    const offsets = this.#offsetTable();
    above.style.height = `${offsets[from]}px`;
    below.style.height = `${offsets[offsets.length - 1] - offsets[from + placedRun.length]}px`;
    if (this.#layout && placedRun.length > 0) {
      const heights = this.#layout.measure(placedRun.map((block) => block.nodes ?? []), above, below);
      placedRun.forEach((block, at) => {
        block.height = heights[at];
      });
      this.#offsets = null;
      const total = this.#offsetTable();
      below.style.height = `${total[total.length - 1] - total[from + placedRun.length]}px`;
    }
    const view = anchor && this.#view();
    if (anchor && view) this.#layout?.scrollBy(this.offsetOf(anchor.index) + anchor.into - view.top);
  }

  // Should the parser disagree with the cut, the whole HTML stands as one block, which only
  // an identical render keeps.
  #replaceAtOnce(html: string): void {
    this.#root.innerHTML = html;
    const nodes = [...this.#root.childNodes];
    const pieces = splitBlocks(html);
    const groups = groupNodes(nodes);
    const blocks: Block[] =
      pieces.length === groups.length
        ? pieces.map((piece, index) => ({ html: piece, nodes: groups[index], height: null }))
        : html === ''
          ? []
          : [{ html, nodes, height: null }];
    this.#setBlocks(blocks);
    if (this.#above && this.#below) {
      this.#above.style.height = '0px';
      this.#below.style.height = '0px';
    }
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
