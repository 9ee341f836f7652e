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
  readonly table = emptyTable();
  readonly #seen = new Set<string>();

  /**
   * Appends blocks `from`..`to` of `table` over `html`, their line marks and lines moved by
   * `shift`: the marks are rewritten where the table says they are.
   */
  append(html: string, table: BlockTable, idsByBlock: Map<number, string[]>, from: number, to: number, shift: number): void {
    if (from >= to) return;
    const start = table.starts[from];
    const end = table.starts[to] ?? html.length;
    const base = this.html.length;
    const count = this.table.starts.length;
    // The marks in the run, and the growth of the text before each offset as their values move.
    const marks: number[] = [];
    for (let at = firstAtOrAfter(table.marks, start); at < table.marks.length && table.marks[at] < end; at++) marks.push(table.marks[at]);
    let text = '';
    let done = start;
    const growth = [0];
    for (const mark of shift === 0 ? [] : marks) {
      const close = html.indexOf('"', mark);
      const value = html.slice(mark, close);
      const moved = shift === 0 ? value : String(Number(value) + shift);
      text += html.slice(done, mark) + moved;
      growth.push(growth[growth.length - 1] + moved.length - value.length);
      done = close;
    }
    text += html.slice(done, end);
    const offsetOf = (offset: number): number => base + offset - start + (growth[firstAtOrAfter(marks, offset)] ?? growth[growth.length - 1]);
    const line = (at: number) => (at < 0 ? at : at + shift);
    for (let block = from; block < to; block++) {
      this.table.starts.push(offsetOf(table.starts[block]));
      this.table.kinds.push(table.kinds[block]);
      this.table.textLengths.push(table.textLengths[block]);
      this.table.rows.push(table.rows[block]);
      this.table.lines.push(line(table.lines[block]));
      for (const id of idsByBlock.get(block) ?? []) {
        if (this.#seen.has(id)) continue;
        this.#seen.add(id);
        this.table.ids.push(id);
        this.table.idBlocks.push(count + block - from);
      }
    }
    marks.forEach((mark, index) => this.table.marks.push(base + mark - start + (growth[index] ?? 0)));
    for (const cut of table.lists) {
      if (cut.block < from || cut.block >= to) continue;
      this.table.lists.push({ ...cut, block: count + cut.block - from, body: offsetOf(cut.body), cuts: cut.cuts.map(offsetOf), cutLines: cut.cutLines.map(line) });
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

function idsByBlock(table: BlockTable): Map<number, string[]> {
  const ids = new Map<number, string[]>();
  table.ids.forEach((id, index) => {
    const block = table.idBlocks[index];
    ids.set(block, [...(ids.get(block) ?? []), id]);
  });
  return ids;
}

/**
 * The HTML and blocks of the last conversion with `runs` of blocks replaced, the blocks
 * between runs kept with their line marks moved: what the render worker answers to edits,
 * put together without taking in the HTML it did not change.
 */
export function patchedBlocks(last: Pick<Conversion, 'html' | 'blocks'>, runs: readonly BlockRun[]): { html: string; blocks: BlockTable } {
  const table = last.blocks ?? emptyTable();
  const ids = idsByBlock(table);
  const builder = new BlockBuilder();
  let at = 0;
  let shift = 0;
  for (const run of runs) {
    builder.append(last.html, table, ids, at, run.from, shift);
    builder.append(run.html, run.blocks, idsByBlock(run.blocks), 0, run.blocks.starts.length, 0);
    at = run.from + run.removed;
    shift = run.shift;
  }
  builder.append(last.html, table, ids, at, table.starts.length, shift);
  return { html: builder.html, blocks: builder.table };
}
