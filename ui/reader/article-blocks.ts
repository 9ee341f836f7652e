import { diffBlocks } from './block-diff';
import { blockShape, firstLineMark, tableShape, type BlockShape, type BlockTable } from '../render/block-table';
import { shiftLineMarks, splitBlocks } from '../render/html-blocks';
import { htmlSearchedText, searchedText, type Unsearched } from './searched-text';
import { lastPassing } from './line-map';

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
 * Below this much HTML the whole document ends up placed, so that every element stays in the
 * page for the engine's own search and accessibility tree: its first screens go in first, the
 * rest in the next step, after the first screens have been painted. Placing that rest is one
 * task that grows with it, and this much is about the longest that holds a key back no
 * longer than a tenth of a second on a busy two-core machine.
 */
export const PLACE_ALL_CHARS = 150_000;

/**
 * A top-level list with more HTML than this (a long document's footnotes are one list) is
 * cut into parts of about this size between its items, each placed on its own, so that
 * reaching its end lays out a few screens of it rather than all of it.
 */
export const LIST_PART_CHARS = 16_000;

/** One part of a long list: its text in the render, and the HTML that shows it on its own. */
export interface ListPart {
  source: string;
  html: string;
}

// A tag or a comment; quoted attribute values may hold ">".
const tagMarkup = /<!--[\s\S]*?-->|<(\/?)([A-Za-z][^\s/>]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/g;
const listHead = /^(<section\b[^>]*>\s*)?<(ol|ul)\b([^>]*)>/i;
const openTag = /<([a-z]+)\b([^>]*)>/gi;

/**
 * Cuts a long top-level list (or the footnotes section holding one) between its items into
 * parts of about `size` characters; null for anything else. Each part's HTML opens the list
 * again, with `start` carrying the numbers on and without the list's id and line mark, which
 * stay with the first part; its items are the render's own text, so they parse as in the
 * whole. The parts' sources joined give `piece` back.
 */
export function listParts(piece: string, size = LIST_PART_CHARS): ListPart[] | null {
  if (piece.length <= size || /<(?:script|style|textarea|xmp|template)\b/i.test(piece)) return null;
  const head = listHead.exec(piece);
  if (!head || /\sreversed\b/i.test(head[3])) return null;
  const [opening, section, name] = head;
  const items: number[] = [];
  let depth = 1;
  let close = -1;
  tagMarkup.lastIndex = opening.length;
  for (let match = tagMarkup.exec(piece); match && close < 0; match = tagMarkup.exec(piece)) {
    const [, closing, tagName, attributes] = match;
    const tag = tagName?.toLowerCase();
    if (tag === 'ol' || tag === 'ul') {
      depth += closing ? -1 : 1;
      if (depth === 0) close = match.index;
    } else if (tag === 'li' && !closing && depth === 1) {
      // An item that sets its own number would renumber the items after it in its part only.
      if (/\svalue\s*=/i.test(attributes)) return null;
      items.push(match.index);
    }
  }
  if (close < 0 || items.length < 2) return null;
  const first = Number(/\sstart="(\d+)"/.exec(head[3])?.[1] ?? 1);
  const cuts = [0];
  const itemsBefore = [0];
  items.forEach((at, index) => {
    if (index > 0 && at - cuts[cuts.length - 1] >= size) {
      cuts.push(at);
      itemsBefore.push(index);
    }
  });
  if (cuts.length === 1) return null;
  cuts.push(piece.length);
  const closing = `</${name}>${section ? '</section>' : ''}\n`;
  return cuts.slice(0, -1).map((from, index) => {
    const to = cuts[index + 1];
    const last = index === cuts.length - 2;
    const role = index === 0 ? 'first' : last ? 'last' : 'middle';
    const tags = opening.replace(openTag, (_, tag: string, attributes: string) => {
      let kept = attributes;
      if (index > 0) {
        kept = kept.replace(/\s(?:id|data-line|start)="[^"]*"/g, '');
        if (tag.toLowerCase() === 'ol') kept += ` start="${first + itemsBefore[index]}"`;
      }
      return `<${tag}${kept} data-list-part="${role}">`;
    });
    const body = piece.slice(Math.max(from, opening.length), to);
    return { source: piece.slice(from, to), html: tags + body + (last ? '' : closing) };
  });
}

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

// A block of a render long enough to be placed in part, as the blocks that show it: itself,
// or the parts of a long list (a shorter render keeps each list whole).
function partsOf(block: Block, heights?: ReadonlyMap<string, number>): Block[] {
  const parts = listParts(block.html);
  if (!parts) return [block];
  return parts.map(({ source, html }, index) => ({ html, source, continues: index > 0, nodes: null, height: heights?.get(html) ?? null }));
}

function sourceOf(block: Block): string {
  return block.source ?? block.html;
}

// The blocks grouped by the top-level piece of the render they show.
function piecesOf(blocks: readonly Block[]): { source: string; start: number }[] {
  const pieces: { source: string; start: number }[] = [];
  blocks.forEach((block, index) => {
    const last = pieces[pieces.length - 1];
    if (block.continues && last) last.source += sourceOf(block);
    else pieces.push({ source: sourceOf(block), start: index });
  });
  return pieces;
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
 * In a document over `PLACE_ALL_CHARS` of HTML a long list is kept as the blocks of its
 * parts (see `listParts`), which a new render keeps or replaces together.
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

  /** Replaces everything with `html`, cut by `table` when the render brought one. */
  replace(html: string, table: BlockTable | null = null): Placement {
    this.#root.replaceChildren();
    const blocks = table
      ? tableBlocks(html, table, 0, table.starts.length)
      : splitBlocks(html).map((piece): Block => ({ html: piece, nodes: null, height: null }));
    const shown = html.length >= PLACE_ALL_CHARS ? blocks.flatMap((block) => partsOf(block)) : blocks;
    // The table counts blocks by the render's pieces, so it speaks for them only while no list is cut.
    this.#setBlocks(shown, shown.length === blocks.length ? table : null);
    // No first frame waits on the layout of what lies below it.
    this.#firstScreens = shown.length > 0;
    return this.#placement(() => html);
  }

  /**
   * Shows `html`, keeping the blocks it shares with what is shown; `lineShift` is how many
   * lines the source gained since. The new blocks are taken from `table` when the render
   * brought one and its cut agrees with the kept blocks.
   */
  update(html: string, lineShift: number, table: BlockTable | null = null): Placement {
    const shown = this.#blocks;
    // Compared piece by piece: a long list's parts are kept or replaced together.
    const pieces = piecesOf(shown);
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
    const diff = diffBlocks(pieces.map((piece) => piece.source), html, lineShift, cut);
    const tailPiece = pieces.length - diff.tail.length;
    if (diff.head === tailPiece && diff.middle.length === 0 && diff.tail.every(({ shift }) => shift === 0)) return this.#placement(() => html);
    const head = pieces[diff.head]?.start ?? shown.length;
    const tailStart = pieces[tailPiece]?.start ?? shown.length;
    // A block the diff could not keep may come back unchanged among the new ones, with its height.
    const heights = new Map<string, number>();
    for (const block of shown.slice(head, tailStart)) {
      for (const node of block.nodes ?? []) node.remove();
      if (block.height !== null) heights.set(block.html, block.height);
    }
    // Moved line marks change neither a block's text nor its rows: its shape still holds.
    const tail: Block[] = [];
    diff.tail.forEach(({ html: moved, shift }, index) => {
      const start = pieces[tailPiece + index].start;
      const end = pieces[tailPiece + index + 1]?.start ?? shown.length;
      for (const block of shown.slice(start, end)) {
        if (shift === 0) tail.push(block);
        else {
          // Its first line moved with its marks and is read again when next needed.
          if (block.nodes) shiftMarks(block.nodes, shift);
          if (block.source === undefined) tail.push({ ...block, html: moved, line: undefined });
          else tail.push({ ...block, html: shiftLineMarks(block.html, shift), source: shiftLineMarks(block.source, shift), line: undefined });
        }
      }
    });
    for (const block of diff.middle) block.height = heights.get(block.html) ?? null;
    const middle = html.length >= PLACE_ALL_CHARS ? diff.middle.flatMap((block) => partsOf(block, heights)) : diff.middle;
    const blocks = [...shown.slice(0, head), ...middle, ...tail];
    // The table speaks for every block only when its cut met the kept ones where they end and
    // no list is cut into parts, so that its pieces are the blocks.
    const [first, end] = cutByTable ?? [-1, -1];
    const aligned = table !== null && first === diff.head && end === table.starts.length - diff.tail.length && blocks.length === table.starts.length;
    this.#setBlocks(blocks, aligned ? table : null);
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

  #setBlocks(blocks: Block[], table: BlockTable | null = null): void {
    this.#blocks = blocks;
    this.#table = table;
    this.#chars = blocks.reduce((sum, block) => sum + block.html.length, 0);
    this.#offsets = null;
    this.#ids = null;
  }

  #joined(): string {
    return this.#blocks.map(sourceOf).join('');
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
    return !this.#placeAll && (this.#firstScreens || this.#chars >= PLACE_ALL_CHARS) && this.#view() != null;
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
          this.#firstScreens = false;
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
