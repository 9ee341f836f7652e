import { searchNodes, type SearchEnvironment, type SearchResult } from '../tree-search';
import { XmlKind } from './tree';
import { decodeReferences, nodeAttributes, nodeContent, nodeName, type XmlIndex } from './xml-index';

/**
 * Nodes matching the query case-insensitively, in document order: elements and processing
 * instructions by name, elements by an attribute's name or decoded value, other nodes by their
 * content (decoded for text). The Document never matches.
 */
export function searchXml(index: XmlIndex, query: string, env: SearchEnvironment, cancelled: () => boolean): Promise<SearchResult | null> {
  const { tree } = index;
  const needle = query.toLowerCase();
  const has = (text: string) => text.toLowerCase().includes(needle);
  const matches = (id: number) => {
    const kind = tree.type[id];
    if (kind === XmlKind.Document) return false;
    if ((kind === XmlKind.Element || kind === XmlKind.PI) && has(nodeName(index, id))) return true;
    if (kind === XmlKind.Element) return nodeAttributes(index, id).some((a) => has(a.name) || has(decodeReferences(a.value)));
    const content = nodeContent(index, id);
    return has(kind === XmlKind.Text ? decodeReferences(content) : content);
  };
  return searchNodes(tree.count, matches, env, cancelled);
}
