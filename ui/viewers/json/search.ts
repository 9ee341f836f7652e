import { searchNodes, type SearchEnvironment, type SearchResult } from '../tree-search';
import type { JsonIndex } from './json-index';
import { keyName } from './key-name';
import { JsonKind } from './tree';

export { matchCounter, MATCH_LIMIT, type SearchEnvironment, type SearchResult } from '../tree-search';

function scalarText(index: JsonIndex, id: number): string {
  const { tree, text } = index;
  if (tree.type[id] === JsonKind.String) return keyName(text, tree.start[id], tree.end[id]);
  return text.slice(tree.start[id], tree.end[id]);
}

/** Nodes whose key or scalar value contains the query, case-insensitively, in document order. */
export function searchJson(index: JsonIndex, query: string, env: SearchEnvironment, cancelled: () => boolean): Promise<SearchResult | null> {
  const { tree, text } = index;
  const needle = query.toLowerCase();
  const matches = (id: number) => {
    const keyStart = tree.keyStart[id];
    if (keyStart >= 0 && keyName(text, keyStart, tree.keyEnd[id]).toLowerCase().includes(needle)) return true;
    const scalar = tree.type[id] !== JsonKind.Object && tree.type[id] !== JsonKind.Array;
    return scalar && scalarText(index, id).toLowerCase().includes(needle);
  };
  return searchNodes(tree.count, matches, env, cancelled);
}
