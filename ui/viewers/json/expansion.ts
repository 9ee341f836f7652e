import { isContainer, type JsonIndex } from './json-index';
import { nodePath } from './node-path';

/** Trees up to this size open fully expanded; larger ones show only the root open. */
export const OPEN_ALL_LIMIT = 500;
/** Carrying expansion over by path is skipped beyond these sizes, where it would cost too much. */
export const CARRY_NODE_LIMIT = 50_000;
export const CARRY_OPEN_LIMIT = 5_000;

/** The containers that have members; only these can be opened. */
function openable(index: JsonIndex, accept: (id: number) => boolean): Set<number> {
  const { tree } = index;
  const open = new Set<number>();
  for (let id = 0; id < tree.count; id++) if (isContainer(tree, id) && tree.childCount[id] > 0 && accept(id)) open.add(id);
  return open;
}

export function expandAll(index: JsonIndex): Set<number> {
  return openable(index, () => true);
}

/** Opens exactly the containers shallower than `levels`; level 1 is the root alone. */
export function expandLevels(index: JsonIndex, levels: number): Set<number> {
  return openable(index, (id) => index.tree.depth[id] < levels);
}

export function collapseAll(): Set<number> {
  return new Set([0]);
}

export function initialExpansion(index: JsonIndex): Set<number> {
  return index.tree.count <= OPEN_ALL_LIMIT ? expandAll(index) : collapseAll();
}

export interface TreeViewState {
  expanded: ReadonlySet<number>;
  selected: number;
}

/**
 * The same containers open and the same node selected in a new parse of an edited text,
 * matched by path since node ids shift. Large trees start over instead.
 */
export function carryExpansion(old: JsonIndex, state: TreeViewState, fresh: JsonIndex): TreeViewState {
  const small = old.tree.count <= CARRY_NODE_LIMIT && fresh.tree.count <= CARRY_NODE_LIMIT;
  if (!small || state.expanded.size > CARRY_OPEN_LIMIT) return { expanded: initialExpansion(fresh), selected: -1 };
  const openPaths = new Set<string>();
  for (const id of state.expanded) if (id < old.tree.count) openPaths.add(nodePath(old, id));
  const selectedPath = state.selected >= 0 && state.selected < old.tree.count ? nodePath(old, state.selected) : null;
  const expanded = new Set<number>();
  let selected = -1;
  for (let id = 0; id < fresh.tree.count; id++) {
    const container = isContainer(fresh.tree, id);
    if (!container && (selected >= 0 || selectedPath === null)) continue;
    const path = nodePath(fresh, id);
    if (container && openPaths.has(path)) expanded.add(id);
    if (selected < 0 && path === selectedPath) selected = id;
  }
  return { expanded, selected };
}

/** Node ids in document order from the root, entering only open containers. */
export function visibleRows(index: JsonIndex, expanded: ReadonlySet<number>): Uint32Array {
  const { tree } = index;
  const rows: number[] = [];
  let id = 0;
  for (;;) {
    rows.push(id);
    if (expanded.has(id) && tree.firstChild[id] >= 0) {
      id = tree.firstChild[id];
      continue;
    }
    while (id >= 0 && tree.nextSibling[id] < 0) id = tree.parent[id];
    if (id < 0) break;
    id = tree.nextSibling[id];
  }
  return Uint32Array.from(rows);
}

/** Opens every ancestor of a node. */
export function revealNode(index: JsonIndex, expanded: ReadonlySet<number>, id: number): ReadonlySet<number> {
  let missing = false;
  for (let p = index.tree.parent[id]; p >= 0; p = index.tree.parent[p]) if (!expanded.has(p)) missing = true;
  if (!missing) return expanded;
  const next = new Set(expanded);
  for (let p = index.tree.parent[id]; p >= 0; p = index.tree.parent[p]) next.add(p);
  return next;
}

/** The deepest node whose span (from its key, inclusive of its end) holds the offset. */
export function nodeAtOffset(index: JsonIndex, offset: number): number {
  const { tree } = index;
  let id = 0;
  if (offset < tree.start[0] || offset > tree.end[0]) return 0;
  for (;;) {
    let inside = -1;
    for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) {
      const from = tree.keyStart[child] >= 0 ? tree.keyStart[child] : tree.start[child];
      if (offset >= from && offset <= tree.end[child]) {
        inside = child;
        break;
      }
    }
    if (inside < 0) return id;
    id = inside;
  }
}
