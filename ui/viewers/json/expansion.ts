import * as generic from '../tree-expansion';
import type { TreeRules, TreeSelection } from '../tree-expansion';
import type { JsonIndex } from './json-index';
import { jsonStep } from './node-path';

export { OPEN_ALL_LIMIT } from '../tree-expansion';

/** The JSON tree shows its root as the first row; "Collapse all" leaves the root open. */
export const jsonTreeRules: TreeRules<JsonIndex> = {
  hiddenRoot: false,
  collapsed: () => new Set([0]),
  initialLarge: () => new Set([0]),
  step: jsonStep,
};

export function expandAll(index: JsonIndex): Set<number> {
  return generic.expandAll(jsonTreeRules, index.tree);
}

/** Opens exactly the containers shallower than `levels`; level 1 is the root alone. */
export function expandLevels(index: JsonIndex, levels: number): Set<number> {
  return generic.expandLevels(jsonTreeRules, index.tree, levels);
}

export function initialExpansion(index: JsonIndex): Set<number> {
  return generic.initialExpansion(jsonTreeRules, index);
}

export function carryExpansion(old: JsonIndex, state: TreeSelection, fresh: JsonIndex): TreeSelection {
  return generic.carryExpansion(jsonTreeRules, old, state, fresh);
}

/** Node ids in document order from the root, entering only open containers. */
export function visibleRows(index: JsonIndex, expanded: ReadonlySet<number>): Uint32Array {
  return generic.visibleRows(jsonTreeRules, index.tree, expanded);
}

export function revealNode(index: JsonIndex, expanded: ReadonlySet<number>, id: number): ReadonlySet<number> {
  return generic.revealNode(jsonTreeRules, index.tree, expanded, id);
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
