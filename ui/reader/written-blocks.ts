import { BLOCK_KINDS, type BlockKind, type BlockTable } from '../render/block-table';

const kindOfTag: Record<string, BlockKind> = { h2: 'heading', pre: 'code', table: 'table', ul: 'list', ol: 'list', hr: 'rule' };

const voidElements = new Set(['br', 'hr', 'img', 'input', 'source', 'wbr']);

// Cut before each element that opens at the top level.
function topLevel(html: string): string[] {
  const starts: number[] = [];
  let depth = 0;
  for (const tag of html.matchAll(/<(\/?)([a-z][a-z0-9]*)[^>]*>/gi)) {
    if (tag[1]) depth -= 1;
    else {
      if (depth === 0) starts.push(tag.index);
      if (!voidElements.has(tag[2].toLowerCase())) depth += 1;
    }
  }
  if (starts[0] !== 0) starts.unshift(0);
  return starts.map((start, index) => html.slice(start, starts[index + 1] ?? html.length)).filter((piece) => piece !== '');
}

/**
 * Hand-written HTML of top-level elements cut before each one, as the converter cuts its
 * own: for tests that place HTML written for them rather than rendered.
 */
export function writtenBlocks(html: string): BlockTable {
  const pieces = topLevel(html);
  const table: BlockTable = { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] };
  let start = 0;
  pieces.forEach((piece, index) => {
    const kind = kindOfTag[/^<([a-z0-9]+)/.exec(piece)?.[1] ?? ''] ?? 'text';
    const text = piece.replace(/<[^>]*>/g, '');
    const rows = kind === 'code' ? text.split('\n').length : kind === 'table' ? piece.split('<tr').length - 1 : kind === 'list' ? piece.split('<li').length - 1 : 0;
    table.starts.push(start);
    table.kinds.push(BLOCK_KINDS.indexOf(kind));
    table.textLengths.push(text.length);
    table.rows.push(rows);
    table.lines.push(Number(/data-line="(\d+)"/.exec(piece)?.[1] ?? -1));
    for (const [, id] of piece.matchAll(/\sid="([^"]*)"/g)) {
      table.ids.push(id);
      table.idBlocks.push(index);
    }
    for (const mark of piece.matchAll(/data-(?:task-)?line="/g)) table.marks.push(start + mark.index + mark[0].length);
    start += piece.length;
  });
  return table;
}
