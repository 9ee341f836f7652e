/** How much of a virtualized tree is in view: content offsets in px. */
export interface TreeViewport {
  contentTop: number;
  height: number;
  rowHeight: number;
}

/**
 * The node the view stands at: the selected one while any of its row is in view, since a jump
 * or a search hit puts it a third of the way down; otherwise the node of the top row. -1
 * without rows. `selectedRow` is the selected node's row, or -1 when it has none.
 */
export function nodeInView(rows: ArrayLike<number>, view: TreeViewport, selectedRow: number): number {
  if (rows.length === 0) return -1;
  const { contentTop, height, rowHeight } = view;
  if (selectedRow >= 0 && selectedRow < rows.length && selectedRow * rowHeight < contentTop + height && (selectedRow + 1) * rowHeight > contentTop) {
    return rows[selectedRow];
  }
  return rows[Math.min(rows.length - 1, Math.max(0, Math.floor(contentTop / rowHeight)))];
}

/** The outline ids of a node and of each of its ancestors, innermost first; none for -1. */
export function outlineIdsUp(parent: ArrayLike<number>, node: number, outlineId: (id: number) => string): string[] {
  const ids: string[] = [];
  for (let id = node; id >= 0; id = parent[id]) ids.push(outlineId(id));
  return ids;
}
