import type { TextSlices } from '../../text/piece-text';
import type { TextRows } from './text-rows';

/** Where a point of a selection falls in the text, given the row elements it can fall in. */
function textOffset(rows: TextRows, node: Node, offset: number): number | null {
  const element = node instanceof Element ? node : node.parentElement;
  const row = element?.closest<HTMLElement>('.row[data-row]');
  const span = row?.querySelector<HTMLElement>('.text');
  if (!row || !span) return null;
  const index = Number(row.dataset.row);
  if (!Number.isInteger(index) || index < 0 || index >= rows.count) return null;
  const whole = node.ownerDocument!.createRange();
  whole.selectNodeContents(span);
  const place = whole.comparePoint(node, offset);
  // Before the row's text is the gutter: the row's start; after it, the row's end.
  if (place < 0) return rows.starts[index];
  if (place > 0) return rows.starts[index] + (span.textContent ?? '').length;
  const before = node.ownerDocument!.createRange();
  before.setStart(span, 0);
  before.setEnd(node, offset);
  return rows.starts[index] + before.toString().length;
}

/**
 * The text a selection over the rows stands for: the text itself, its long lines whole again
 * and without the line numbers. Null when the selection does not both start and end on a row.
 */
export function copiedText(text: TextSlices, rows: TextRows, selection: Selection): string | null {
  if (selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  const from = textOffset(rows, range.startContainer, range.startOffset);
  const to = textOffset(rows, range.endContainer, range.endOffset);
  if (from === null || to === null || to <= from) return null;
  return text.slice(from, to);
}
