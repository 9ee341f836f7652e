import type { TreeRules } from '../tree-expansion';
import { xmlStep } from './node-path';
import type { XmlIndex } from './xml-index';

/**
 * The Document is never a row: the top-level nodes are. "Collapse all" closes the root element
 * too; a large tree opens with only the root element open.
 */
export const xmlTreeRules: TreeRules<XmlIndex> = {
  hiddenRoot: true,
  collapsed: () => new Set(),
  initialLarge: (index) => new Set(index.tree.root > 0 ? [index.tree.root] : []),
  step: xmlStep,
};

/** The deepest node whose span (start included, end excluded) holds the offset; 0 when none. */
export function xmlNodeAtOffset(index: XmlIndex, offset: number): number {
  const { tree } = index;
  let id = 0;
  for (;;) {
    let inside = -1;
    for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) {
      if (offset >= tree.start[child] && offset < tree.end[child]) {
        inside = child;
        break;
      }
    }
    if (inside < 0) return id;
    id = inside;
  }
}
