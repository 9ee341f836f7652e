import { fuzzyScore } from '../commands/fuzzy-score';
import type { OutlineEntry } from '../render/render-result';

/** Indentation of the outline per depth step, in px. */
export const OUTLINE_INDENT_PX = 14;

/** One entry of the outline with its place in the tree. */
export interface OutlineRow {
  entry: OutlineEntry;
  /** Position of the entry in the outline. */
  index: number;
  /** Position of the parent row, or null at the top. */
  parent: number | null;
  /** Positions of every ancestor, outermost first. */
  ancestors: readonly number[];
  hasChildren: boolean;
  /** Level below the outline's shallowest level, so a document starting at level 2 sits flush. */
  depth: number;
}

/** A row as the tree shows it; context rows only lead the way to a filter hit. */
export interface VisibleRow {
  row: OutlineRow;
  context: boolean;
}

/** The tree of an outline: a heading's parent is the nearest earlier heading of a smaller level. */
export function buildOutlineRows(entries: readonly OutlineEntry[]): OutlineRow[] {
  const baseLevel = entries.reduce((smallest, entry) => Math.min(smallest, entry.level), 6);
  const stack: number[] = [];
  const rows: OutlineRow[] = entries.map((entry, index) => {
    while (stack.length > 0 && entries[stack[stack.length - 1]].level >= entry.level) stack.pop();
    const parent = stack.length > 0 ? stack[stack.length - 1] : null;
    const row = { entry, index, parent, ancestors: [...stack], hasChildren: false, depth: entry.level - baseLevel };
    stack.push(index);
    return row;
  });
  for (const row of rows) if (row.parent !== null) rows[row.parent].hasChildren = true;
  return rows;
}

/**
 * The rows the tree shows. With a filter: the hits and their ancestors, whatever is folded;
 * without: every row whose ancestors are all unfolded.
 */
export function visibleOutlineRows(rows: readonly OutlineRow[], collapsed: ReadonlySet<string>, filter: string): VisibleRow[] {
  const query = filter.trim();
  if (query === '') {
    return rows.filter((row) => row.ancestors.every((ancestor) => !collapsed.has(rows[ancestor].entry.id))).map((row) => ({ row, context: false }));
  }
  const hits = new Set<number>();
  const context = new Set<number>();
  for (const row of rows) {
    if (fuzzyScore(query, row.entry.text) === null) continue;
    hits.add(row.index);
    for (const ancestor of row.ancestors) context.add(ancestor);
  }
  return rows.filter((row) => hits.has(row.index) || context.has(row.index)).map((row) => ({ row, context: !hits.has(row.index) }));
}

/** What a key pressed on a row asks for. */
export type RowKeyAction = { kind: 'focus'; position: number } | { kind: 'filter' } | { kind: 'fold'; id: string } | { kind: 'unfold'; id: string };

/**
 * Keyboard movement among the visible rows, `position` being the focused row's place among
 * them. Focus stops at both ends; Up from the first row goes back to the filter field.
 */
export function rowKeyAction(key: string, visible: readonly VisibleRow[], position: number, collapsed: ReadonlySet<string>, filtering: boolean): RowKeyAction | null {
  const { row } = visible[position];
  const foldable = row.hasChildren && !filtering;
  const folded = foldable && collapsed.has(row.entry.id);
  const next: RowKeyAction | null = position + 1 < visible.length ? { kind: 'focus', position: position + 1 } : null;
  switch (key) {
    case 'ArrowDown':
      return next;
    case 'ArrowUp':
      return position === 0 ? { kind: 'filter' } : { kind: 'focus', position: position - 1 };
    case 'Home':
      return { kind: 'focus', position: 0 };
    case 'End':
      return { kind: 'focus', position: visible.length - 1 };
    case 'ArrowRight':
      if (folded) return { kind: 'unfold', id: row.entry.id };
      return foldable ? next : null;
    case 'ArrowLeft': {
      if (foldable && !folded) return { kind: 'fold', id: row.entry.id };
      const parent = visible.findIndex((candidate) => candidate.row.index === row.parent);
      return parent >= 0 ? { kind: 'focus', position: parent } : null;
    }
    default:
      return null;
  }
}

/**
 * How far to scroll the tree so the active row sits a third of the way down, or 0 while the
 * row is at least 8 px inside the tree, or while the first row is active and the tree is
 * still at its top.
 */
export function activeRowScroll(row: { top: number; bottom: number }, tree: { top: number; bottom: number; scrollTop: number }, isFirstRow: boolean): number {
  if (isFirstRow && tree.scrollTop === 0) return 0;
  if (row.top - tree.top >= 8 && tree.bottom - row.bottom >= 8) return 0;
  return row.top - tree.top - (tree.bottom - tree.top) / 3;
}
