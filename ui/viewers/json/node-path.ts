import { isArrayItem, nodeKey, type JsonIndex } from './json-index';

const IDENTIFIER = /^[A-Za-z_$][A-Za-z0-9_$]*$/;

/** The path from the root to a node, as a script would write it: a.b[2]["a key"]; empty for the root. */
export function nodePath(index: JsonIndex, id: number): string {
  const steps: string[] = [];
  for (let node = id; index.tree.parent[node] >= 0; node = index.tree.parent[node]) {
    if (isArrayItem(index.tree, node)) {
      steps.push(`[${index.position[node]}]`);
      continue;
    }
    const key = nodeKey(index, node) ?? '';
    steps.push(IDENTIFIER.test(key) ? `.${key}` : `[${JSON.stringify(key)}]`);
  }
  const path = steps.reverse().join('');
  return path.startsWith('.') ? path.slice(1) : path;
}

/** The step to a node from its parent: an item's position, a member's key. */
export function jsonStep(index: JsonIndex, id: number): string | number {
  return isArrayItem(index.tree, id) ? index.position[id] : (nodeKey(index, id) ?? '');
}
