import type { BlockTable } from './block-table';
import type { Conversion } from './render-result';

/** A run of blocks replaced in the last conversion, and how far the marks of the blocks after it moved. */
export interface BlockRun {
  from: number;
  removed: number;
  html: string;
  blocks: BlockTable;
  shift: number;
}

function emptyTable(): BlockTable {
  return { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] };
}

/** HTML cut into blocks, built a run of blocks at a time. */
class BlockBuilder {
  html = '';
  table = emptyTable();
  readonly #seen = new Set<string>();

  /**
   * Appends blocks `from`..`to` of `table` over `html`, their line marks and lines moved by
   * `shift`: the marks are rewritten where the table says they are.
   */
  append(html: string, table: BlockTable, order: IdOrder, from: number, to: number, shift: number): void {
    if (from >= to) return;
    const start = table.starts[from];
    const end = table.starts[to] ?? html.length;
    const base = this.html.length;
    const count = this.table.starts.length;
    // The marks in the run, and the growth of the text before each offset as their values move.
    const marks = table.marks.slice(firstAtOrAfter(table.marks, start), firstAtOrAfter(table.marks, end));
    let text = '';
    let done = start;
    const growth = [0];
    for (const mark of shift === 0 ? [] : marks) {
      const close = html.indexOf('"', mark);
      const value = html.slice(mark, close);
      const moved = String(Number(value) + shift);
      text += html.slice(done, mark) + moved;
      growth.push(growth[growth.length - 1] + moved.length - value.length);
      done = close;
    }
    text += html.slice(done, end);
    // Unmoved marks leave every offset where it was but for the run's new start: no search per block.
    const grown = growth[growth.length - 1];
    const offsetOf =
      shift === 0
        ? (offset: number): number => base + offset - start
        : (offset: number): number => base + offset - start + (growth[firstAtOrAfter(marks, offset)] ?? grown);
    const line = (at: number) => (at < 0 ? at : at + shift);
    const built = this.table;
    const starts = table.starts.slice(from, to);
    built.starts = built.starts.concat(shift === 0 ? starts.map((offset) => offset + base - start) : starts.map(offsetOf));
    built.kinds = built.kinds.concat(table.kinds.slice(from, to));
    built.textLengths = built.textLengths.concat(table.textLengths.slice(from, to));
    built.rows = built.rows.concat(table.rows.slice(from, to));
    const lines = table.lines.slice(from, to);
    built.lines = built.lines.concat(shift === 0 ? lines : lines.map(line));
    for (let at = firstAtOrAfter(order.blocks, from); at < order.blocks.length && order.blocks[at] < to; at++) {
      const id = table.ids[order.ids[at]];
      if (this.#seen.has(id)) continue;
      this.#seen.add(id);
      built.ids.push(id);
      built.idBlocks.push(count + order.blocks[at] - from);
    }
    built.marks = built.marks.concat(shift === 0 ? marks.map((mark) => mark + base - start) : marks.map((mark, index) => base + mark - start + growth[index]));
    for (const cut of table.lists) {
      if (cut.block < from || cut.block >= to) continue;
      built.lists.push({ ...cut, block: count + cut.block - from, body: offsetOf(cut.body), cuts: cut.cuts.map(offsetOf), cutLines: cut.cutLines.map(line) });
    }
    this.html += text;
  }
}

function firstAtOrAfter(sorted: readonly number[], value: number): number {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (sorted[middle] < value) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** A table's ids in the order of their blocks: the index of each id, and its block. */
interface IdOrder {
  ids: number[];
  blocks: number[];
}

// The converter lists ids in the order it meets them, so they come sorted already; the sort only guards that.
function idOrder(table: BlockTable): IdOrder {
  const ids = table.ids.map((_, index) => index);
  if (table.idBlocks.some((block, index) => index > 0 && table.idBlocks[index - 1] > block)) ids.sort((a, b) => table.idBlocks[a] - table.idBlocks[b]);
  return { ids, blocks: ids.map((index) => table.idBlocks[index]) };
}

/**
 * The HTML and blocks of the last conversion with `runs` of blocks replaced, the blocks
 * between runs kept with their line marks moved: what the render worker answers to edits,
 * put together without taking in the HTML it did not change.
 */
export function patchedBlocks(last: Pick<Conversion, 'html' | 'blocks'>, runs: readonly BlockRun[]): { html: string; blocks: BlockTable } {
  const table = last.blocks ?? emptyTable();
  const ids = idOrder(table);
  const builder = new BlockBuilder();
  let at = 0;
  let shift = 0;
  for (const run of runs) {
    builder.append(last.html, table, ids, at, run.from, shift);
    builder.append(run.html, run.blocks, idOrder(run.blocks), 0, run.blocks.starts.length, 0);
    at = run.from + run.removed;
    shift = run.shift;
  }
  builder.append(last.html, table, ids, at, table.starts.length, shift);
  return { html: builder.html, blocks: builder.table };
}
