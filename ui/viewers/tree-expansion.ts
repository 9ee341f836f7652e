/** The parts of a parse tree the tree view walks: parallel arrays indexed by node id, in document order. */
export interface TreeNodes {
  count: number;
  parent: Int32Array;
  firstChild: Int32Array;
  nextSibling: Int32Array;
  childCount: Uint32Array;
  depth: Uint32Array;
}

export interface TreeIndex {
  readonly text: string;
  readonly tree: TreeNodes;
}

/** How one format's tree is shown. */
export interface TreeRules<I extends TreeIndex> {
  /** Node 0 is never a row itself (XML's Document): its children are the top rows, always shown. */
  hiddenRoot: boolean;
  /** What stays open after "Collapse all". */
  collapsed(index: I): Set<number>;
  /** What is open when a tree too large to open whole is first shown. */
  initialLarge(index: I): Set<number>;
  /** A node's path, which identifies it across edits of the text. */
  path(index: I, id: number): string;
}

/** Trees up to this size open fully expanded. */
export const OPEN_ALL_LIMIT = 500;
/** Carrying expansion over by path is skipped beyond these sizes, where it would cost too much. */
export const CARRY_NODE_LIMIT = 50_000;
export const CARRY_OPEN_LIMIT = 5_000;

/** A node's row level: 1 for a top row. */
export function rowLevel(rules: { hiddenRoot: boolean }, tree: TreeNodes, id: number): number {
  return rules.hiddenRoot ? tree.depth[id] : tree.depth[id] + 1;
}

function canOpen(rules: { hiddenRoot: boolean }, tree: TreeNodes, id: number): boolean {
  return tree.childCount[id] > 0 && !(rules.hiddenRoot && id === 0);
}

function openable(rules: { hiddenRoot: boolean }, tree: TreeNodes, accept: (id: number) => boolean): Set<number> {
  const open = new Set<number>();
  for (let id = 0; id < tree.count; id++) if (canOpen(rules, tree, id) && accept(id)) open.add(id);
  return open;
}

export function expandAll(rules: { hiddenRoot: boolean }, tree: TreeNodes): Set<number> {
  return openable(rules, tree, () => true);
}

/** Opens exactly the nodes whose row level is at most `levels`; level 1 opens the top rows alone. */
export function expandLevels(rules: { hiddenRoot: boolean }, tree: TreeNodes, levels: number): Set<number> {
  return openable(rules, tree, (id) => rowLevel(rules, tree, id) <= levels);
}

export function initialExpansion<I extends TreeIndex>(rules: TreeRules<I>, index: I): Set<number> {
  return index.tree.count <= OPEN_ALL_LIMIT ? expandAll(rules, index.tree) : rules.initialLarge(index);
}

export interface TreeSelection {
  expanded: ReadonlySet<number>;
  selected: number;
}

/**
 * The same nodes open and the same node selected in a new parse of an edited text, matched by
 * path since node ids shift. Large trees start over instead.
 */
export function carryExpansion<I extends TreeIndex>(rules: TreeRules<I>, old: I, state: TreeSelection, fresh: I): TreeSelection {
  const small = old.tree.count <= CARRY_NODE_LIMIT && fresh.tree.count <= CARRY_NODE_LIMIT;
  if (!small || state.expanded.size > CARRY_OPEN_LIMIT) return { expanded: initialExpansion(rules, fresh), selected: -1 };
  const openPaths = new Set<string>();
  for (const id of state.expanded) if (id < old.tree.count) openPaths.add(rules.path(old, id));
  const selectedPath = state.selected >= 0 && state.selected < old.tree.count ? rules.path(old, state.selected) : null;
  const expanded = new Set<number>();
  let selected = -1;
  for (let id = 0; id < fresh.tree.count; id++) {
    const open = canOpen(rules, fresh.tree, id);
    if (!open && (selected >= 0 || selectedPath === null)) continue;
    const path = rules.path(fresh, id);
    if (open && openPaths.has(path)) expanded.add(id);
    if (selected < 0 && path === selectedPath) selected = id;
  }
  return { expanded, selected };
}

/** Node ids in document order, entering only open nodes; node 0 is a row unless it is hidden. */
export function visibleRows(rules: { hiddenRoot: boolean }, tree: TreeNodes, expanded: ReadonlySet<number>): Uint32Array {
  // A typed array grown by doubling: a tree opened to millions of rows would make a plain
  // array of boxed numbers and then a copy of it.
  let rows = new Uint32Array(64);
  let count = 0;
  const entered = (id: number) => (expanded.has(id) || (rules.hiddenRoot && id === 0)) && tree.firstChild[id] >= 0;
  let id = 0;
  for (;;) {
    if (id !== 0 || !rules.hiddenRoot) {
      if (count === rows.length) {
        const wider = new Uint32Array(rows.length * 2);
        wider.set(rows);
        rows = wider;
      }
      rows[count++] = id;
    }
    if (entered(id)) {
      id = tree.firstChild[id];
      continue;
    }
    while (id >= 0 && tree.nextSibling[id] < 0) id = tree.parent[id];
    if (id < 0) break;
    id = tree.nextSibling[id];
  }
  return rows.slice(0, count);
}

/** Opens every ancestor of a node that is a row. */
export function revealNode(rules: { hiddenRoot: boolean }, tree: TreeNodes, expanded: ReadonlySet<number>, id: number): ReadonlySet<number> {
  const ancestors: number[] = [];
  for (let p = tree.parent[id]; p >= 0; p = tree.parent[p]) if (canOpen(rules, tree, p)) ancestors.push(p);
  if (ancestors.every((p) => expanded.has(p))) return expanded;
  return new Set([...expanded, ...ancestors]);
}
