import { splitBlocks } from './html-blocks';

/** What a block's height is estimated from before it has been placed and measured. */
export type BlockKind = 'heading' | 'code' | 'table' | 'rule' | 'list' | 'text';

const kinds: readonly BlockKind[] = ['heading', 'code', 'table', 'rule', 'list', 'text'];

/** What an estimate of a block's height needs: its kind, the length of its text and its rows (code lines, table rows or list items). */
export interface BlockShape {
  kind: BlockKind;
  textLength: number;
  rows: number;
}

/**
 * A render's HTML cut into its top-level blocks (as `splitBlocks` cuts it), with what the
 * reader needs of each block before it is placed: its shape, its first line mark and the
 * ids it holds. Made beside the converter, in the worker, so that the page never scans the
 * whole HTML of a long document.
 */
export interface BlockTable {
  /** Where each block starts in the HTML; each ends where the next starts, the last with the HTML. */
  starts: number[];
  kinds: number[];
  textLengths: number[];
  rows: number[];
  /** The first block line mark inside each block; -1 for a block without one. */
  lines: number[];
  /** Each element id once, with the block it first appears in. */
  ids: string[];
  idBlocks: number[];
}

const tagPattern = /<[^>]*>/g;
const firstTagPattern = /^\s*<([a-z0-9]+)[^>]*>/i;
const firstLinePattern = /\sdata-line="(\d+)"/;
const idPattern = /\sid="([^"]*)"/g;

/** The kind of a block by its first tag. */
function blockKind(html: string): BlockKind {
  const tag = firstTagPattern.exec(html);
  const name = tag?.[1].toLowerCase() ?? '';
  if (/^h[1-6]$/.test(name)) return 'heading';
  if (name === 'hr') return 'rule';
  if (name === 'ul' || name === 'ol' || name === 'dl') return 'list';
  if (name === 'pre' || /^<div[^>]*class="[^"]*(?:code-block|mermaid-block|katex-block)/.test(tag?.[0] ?? '')) return 'code';
  if (name === 'table' || /^<div[^>]*class="[^"]*table-wrap/.test(tag?.[0] ?? '')) return 'table';
  return 'text';
}

function count(html: string, pattern: RegExp): number {
  return html.match(pattern)?.length ?? 0;
}

/** A block's shape, read from its HTML. */
export function blockShape(html: string): BlockShape {
  const kind = blockKind(html);
  const text = html.replace(tagPattern, '');
  let rows = 0;
  if (kind === 'code') rows = count(text, /\n/g) + 1;
  else if (kind === 'table') rows = Math.max(1, count(html, /<tr[\s>]/g));
  else if (kind === 'list') rows = Math.max(1, count(html, /<li[\s>]/g));
  return { kind, textLength: text.length, rows };
}

/** The first block line mark in a block's HTML, or -1. */
export function firstLineMark(html: string): number {
  const found = firstLinePattern.exec(html);
  return found ? Number(found[1]) : -1;
}

/** The table of a render's HTML. */
export function blockTable(html: string): BlockTable {
  const pieces = splitBlocks(html);
  const table: BlockTable = { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [] };
  const seen = new Set<string>();
  let start = 0;
  pieces.forEach((piece, index) => {
    const shape = blockShape(piece);
    table.starts.push(start);
    table.kinds.push(kinds.indexOf(shape.kind));
    table.textLengths.push(shape.textLength);
    table.rows.push(shape.rows);
    table.lines.push(firstLineMark(piece));
    for (const [, id] of piece.matchAll(idPattern)) {
      if (seen.has(id)) continue;
      seen.add(id);
      table.ids.push(id);
      table.idBlocks.push(index);
    }
    start += piece.length;
  });
  return table;
}

/** The shape of a block in a table. */
export function tableShape(table: BlockTable, index: number): BlockShape {
  return { kind: kinds[table.kinds[index]], textLength: table.textLengths[index], rows: table.rows[index] };
}
