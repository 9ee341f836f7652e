/** What a block's height is estimated from before it has been placed and measured. */
export type BlockKind = 'heading' | 'code' | 'table' | 'rule' | 'list' | 'text';

export const BLOCK_KINDS: readonly BlockKind[] = ['heading', 'code', 'table', 'rule', 'list', 'text'];

/**
 * A top-level list with more HTML than this (a long document's footnotes are one list) is
 * cut into parts of about this size between its items, so that a long render can place each
 * part on its own and reaching the list's end lays out a few screens of it rather than all of it.
 */
export const LIST_PART_CHARS = 16_000;

/** What an estimate of a block's height needs: its kind, the length of its text and its rows (code lines, table rows or list items). */
export interface BlockShape {
  kind: BlockKind;
  textLength: number;
  rows: number;
}

/**
 * A long list of the render cut between its items. Part `i` shows as `openings[i]`, the
 * render's own text of its items, and `closing` (the last part ends with the list's own
 * closing tags): the first part's items start at `body`, every later part's at `cuts[i - 1]`.
 */
export interface ListCut {
  block: number;
  body: number;
  cuts: number[];
  /** The source line of the item each later part starts with. */
  cutLines: number[];
  openings: string[];
  closing: string;
}

/**
 * A render's HTML cut into its top-level blocks at the converter's token boundaries, with
 * what the reader needs of each block before it is placed: its shape, its first source line
 * and the ids it holds. Made beside the converter, so that the page never scans the HTML.
 */
export interface BlockTable {
  /** Where each block starts in the HTML; each ends where the next starts, the last with the HTML. */
  starts: number[];
  kinds: number[];
  textLengths: number[];
  rows: number[];
  /** The first source line of each block; -1 for a block without one. */
  lines: number[];
  /** Each element id once, with the block it first appears in. */
  ids: string[];
  idBlocks: number[];
  /**
   * Where the value of each line mark (block lines and task lines) starts in the HTML, in
   * order; empty when the HTML was rewritten after the cut (by the sanitizer).
   */
  marks: number[];
  lists: ListCut[];
}

/** The shape of a block in a table. */
export function tableShape(table: BlockTable, index: number): BlockShape {
  return { kind: BLOCK_KINDS[table.kinds[index]], textLength: table.textLengths[index], rows: table.rows[index] };
}

/** A table of one block: HTML that came without one. */
export function wholeTable(html: string): BlockTable {
  if (html === '') return { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] };
  return { starts: [0], kinds: [BLOCK_KINDS.indexOf('text')], textLengths: [html.length], rows: [0], lines: [-1], ids: [], idBlocks: [], marks: [], lists: [] };
}

/** The HTML of each block of a table. */
export function tablePieces(html: string, table: BlockTable): string[] {
  return table.starts.map((start, index) => html.slice(start, table.starts[index + 1] ?? html.length));
}
