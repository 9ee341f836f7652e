import type { TreeNodes } from './tree-expansion';

/** What a key does on the focused tree; null leaves the key to the page. */
export type TreeKeyAction = { select: number } | { toggle: number } | null;

/**
 * The tree's keyboard walking. `rows` are the visible node ids; with nothing selected the
 * first row is the current one. Moves clamp to the first and last row. A hidden root is never
 * selected by walking to a parent.
 */
export function treeKeyAction(
  key: string,
  index: { readonly tree: TreeNodes },
  rows: ArrayLike<number>,
  expanded: ReadonlySet<number>,
  selected: number,
  page: number,
  rules: { hiddenRoot: boolean } = { hiddenRoot: false },
): TreeKeyAction {
  if (rows.length === 0) return null;
  const { tree } = index;
  let at = -1;
  for (let i = 0; i < rows.length && selected >= 0; i++) if (rows[i] === selected) at = i;
  const current = at >= 0 ? rows[at] : rows[0];
  const move = (to: number) => ({ select: rows[Math.max(0, Math.min(rows.length - 1, to))] });
  const openable = tree.childCount[current] > 0;
  switch (key) {
    case 'ArrowDown':
      return at < 0 ? { select: rows[0] } : move(at + 1);
    case 'ArrowUp':
      return move(at - 1);
    case 'PageDown':
      return move(Math.max(0, at) + page);
    case 'PageUp':
      return move(Math.max(0, at) - page);
    case 'Home':
      return move(0);
    case 'End':
      return move(rows.length - 1);
    case 'ArrowRight':
      if (!openable) return null;
      return expanded.has(current) ? { select: tree.firstChild[current] } : { toggle: current };
    case 'ArrowLeft':
      if (openable && expanded.has(current)) return { toggle: current };
      return { select: tree.parent[current] >= (rules.hiddenRoot ? 1 : 0) ? tree.parent[current] : current };
    case 'Enter':
    case ' ':
      return openable ? { toggle: current } : { select: current };
    default:
      return null;
  }
}
