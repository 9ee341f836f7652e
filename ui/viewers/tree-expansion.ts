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
  /**
   * The step that leads from a node's parent to it: children with the same step are told apart
   * by their order, and the same step and number name the same child in another version.
   */
  step(index: I, id: number): string | number;
}

/** Trees up to this size open fully expanded. */
export const OPEN_ALL_LIMIT = 500;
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

/** Each child of `parent` whose step is among `steps`, with its number among the children of that step. */
function eachNumbered<I extends TreeIndex>(
  rules: TreeRules<I>,
  index: I,
  parent: number,
  steps: ReadonlySet<string | number>,
  visit: (child: number, step: string | number, number: number) => void,
): void {
  const counts = new Map<string | number, number>();
  for (let child = index.tree.firstChild[parent]; child >= 0; child = index.tree.nextSibling[child]) {
    const step = rules.step(index, child);
    if (!steps.has(step)) continue;
    const number = (counts.get(step) ?? 0) + 1;
    counts.set(step, number);
    visit(child, step, number);
  }
}

/** The sought children of `then` in the old tree paired with the same children of `now` in the fresh one. */
function matchChildren<I extends TreeIndex>(rules: TreeRules<I>, old: I, then: number, sought: ReadonlySet<number>, fresh: I, now: number): number[] {
  const steps = new Set<string | number>();
  for (let child = old.tree.firstChild[then]; child >= 0; child = old.tree.nextSibling[child]) {
    if (sought.has(child)) steps.add(rules.step(old, child));
  }
  const wanted = new Map<string | number, Map<number, number>>();
  eachNumbered(rules, old, then, steps, (child, step, number) => {
    if (!sought.has(child)) return;
    const numbers = wanted.get(step) ?? new Map<number, number>();
    numbers.set(number, child);
    wanted.set(step, numbers);
  });
  const pairs: number[] = [];
  eachNumbered(rules, fresh, now, steps, (child, step, number) => {
    const match = wanted.get(step)?.get(number);
    if (match !== undefined) pairs.push(match, child);
  });
  return pairs;
}

function everyNodeOpen(rules: { hiddenRoot: boolean }, tree: TreeNodes, expanded: ReadonlySet<number>): boolean {
  for (let id = 0; id < tree.count; id++) if (canOpen(rules, tree, id) && !expanded.has(id)) return false;
  return true;
}

/**
 * The same nodes open and the same node selected in a new parse of the text, matched by their
 * steps from the root since node ids shift. Only the children of nodes on the way to an open
 * or selected node are compared, so a large tree costs no more than its open part. Where every
 * node was open and the new tree is small enough to open whole, the nodes it brings are open too.
 */
export function carryExpansion<I extends TreeIndex>(rules: TreeRules<I>, old: I, state: TreeSelection, fresh: I): TreeSelection {
  const before = old.tree;
  // A text grown past what opens whole does not open whole either.
  const allOpen = fresh.tree.count <= OPEN_ALL_LIMIT && everyNodeOpen(rules, before, state.expanded);
  // The old nodes to find again, with every ancestor on the way to them.
  const sought = new Set<number>();
  const leadOn = new Set<number>();
  const seek = (id: number) => {
    for (let node = id; node >= 0 && !sought.has(node); node = before.parent[node]) {
      sought.add(node);
      leadOn.add(before.parent[node]);
    }
  };
  if (!allOpen) for (const id of state.expanded) if (id < before.count) seek(id);
  const selectedBefore = state.selected < before.count ? state.selected : -1;
  if (selectedBefore >= 0) seek(selectedBefore);
  const expanded = allOpen ? expandAll(rules, fresh.tree) : new Set<number>();
  let selected = -1;
  if (before.count === 0 || fresh.tree.count === 0) return { expanded, selected };
  const pairs = [0, 0];
  while (pairs.length > 0) {
    const now = pairs.pop()!;
    const then = pairs.pop()!;
    if (!allOpen && state.expanded.has(then) && canOpen(rules, fresh.tree, now)) expanded.add(now);
    if (then === selectedBefore) selected = now;
    if (!leadOn.has(then)) continue;
    for (const id of matchChildren(rules, old, then, sought, fresh, now)) pairs.push(id);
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
