import { XmlKind, type XmlTree } from './tree';
import { nodeName, type XmlIndex } from './xml-index';

/**
 * Nodes of the same sort share step names and are numbered among themselves. An element's sort
 * is its name; the others start with characters no element name can.
 */
export function xmlStep(index: XmlIndex, id: number): string {
  const kind = index.tree.type[id];
  if (kind === XmlKind.Element) return nodeName(index, id);
  if (kind === XmlKind.PI) return `?${nodeName(index, id)}`;
  return kind === XmlKind.Comment ? '#comment' : '#text';
}

function stepName(index: XmlIndex, id: number): string {
  switch (index.tree.type[id]) {
    case XmlKind.Element:
      return nodeName(index, id);
    case XmlKind.PI:
      return `processing-instruction(${nodeName(index, id)})`;
    case XmlKind.Comment:
      return 'comment()';
    default:
      return 'text()';
  }
}

function step(index: XmlIndex, id: number): string {
  const tree: XmlTree = index.tree;
  const sort = xmlStep(index, id);
  let number = 0;
  let total = 0;
  for (let sibling = tree.firstChild[tree.parent[id]]; sibling >= 0; sibling = tree.nextSibling[sibling]) {
    if (xmlStep(index, sibling) !== sort) continue;
    total++;
    if (sibling === id) number = total;
  }
  return total > 1 ? `${stepName(index, id)}[${number}]` : stepName(index, id);
}

/** The node's XPath-like path from the top-level node down: /catalog/list/item[2]. */
export function xmlPath(index: XmlIndex, id: number): string {
  const steps: string[] = [];
  for (let node = id; node > 0; node = index.tree.parent[node]) steps.push(step(index, node));
  return `/${steps.reverse().join('/')}`;
}
