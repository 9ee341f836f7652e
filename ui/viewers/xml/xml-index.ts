import { XmlKind, type XmlTree } from './tree';

/** The XML namespace name, bound to the prefix xml in every document. */
export const XML_NAMESPACE = 'http://www.w3.org/XML/1998/namespace';

/** A well-formed parse prepared for the views: line starts and each node's place among its siblings. */
export interface XmlIndex {
  text: string;
  tree: XmlTree;
  /** 0 and the offset after every LF. */
  lineStarts: Uint32Array;
  /** Each node's zero-based index among its parent's children; 0 for the Document. */
  position: Uint32Array;
}

/** One attribute as written: its name and its value between the quotes, references left as they are. */
export interface XmlAttribute {
  name: string;
  value: string;
}

export function buildXmlIndex(text: string, tree: XmlTree): XmlIndex {
  const position = new Uint32Array(tree.count);
  for (let id = 0; id < tree.count; id++) {
    let n = 0;
    for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) position[child] = n++;
  }
  const starts = [0];
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) starts.push(i + 1);
  return { text, tree, lineStarts: Uint32Array.from(starts), position };
}

/** The zero-based line of `offset`: the last line start not greater than it. */
export function lineOf(index: XmlIndex, offset: number): number {
  const starts = index.lineStarts;
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= offset) low = middle;
    else high = middle - 1;
  }
  return low;
}

export function nodeLine(index: XmlIndex, id: number): number {
  return lineOf(index, index.tree.start[id]);
}

/** The element name or processing-instruction target; empty for other kinds. */
export function nodeName(index: XmlIndex, id: number): string {
  const { tree, text } = index;
  return tree.nameStart[id] < 0 ? '' : text.slice(tree.nameStart[id], tree.nameEnd[id]);
}

export function nodeAttributes(index: XmlIndex, id: number): XmlAttribute[] {
  const { tree, text } = index;
  const list: XmlAttribute[] = [];
  for (let a = tree.attrFirst[id]; a < tree.attrFirst[id] + tree.attrCount[id]; a++) {
    list.push({
      name: text.slice(tree.attrNameStart[a], tree.attrNameEnd[a]),
      value: text.slice(tree.attrValueStart[a], tree.attrValueEnd[a]),
    });
  }
  return list;
}

/** The text of the content span; empty when there is none. */
export function nodeContent(index: XmlIndex, id: number): string {
  const { tree, text } = index;
  return tree.contentStart[id] < 0 ? '' : text.slice(tree.contentStart[id], tree.contentEnd[id]);
}

/** The node's source exactly as written. */
export function rawSource(index: XmlIndex, id: number): string {
  return index.text.slice(index.tree.start[id], index.tree.end[id]);
}

const PREDEFINED: Record<string, string> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

/**
 * Replaces numeric references (up to U+10FFFF) and the five predefined entities by their
 * characters; any other reference stays as written, since declared entities are never expanded.
 */
export function decodeReferences(raw: string): string {
  if (!raw.includes('&')) return raw;
  return raw.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[^;&\s]+);/g, (reference, body: string) => {
    if (body[0] !== '#') return PREDEFINED[body] ?? reference;
    const code = body[1] === 'x' ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
    return code <= 0x10ffff ? String.fromCodePoint(code) : reference;
  });
}

/**
 * A text node's content with its references decoded, a CDATA section's content as is, and for an
 * element or the Document the decoded text of every text and CDATA node inside, in document
 * order; empty for comments and processing instructions.
 */
export function decodedText(index: XmlIndex, id: number): string {
  const { tree } = index;
  const kind = tree.type[id];
  if (kind === XmlKind.Text) return decodeReferences(nodeContent(index, id));
  if (kind === XmlKind.CData) return nodeContent(index, id);
  if (kind !== XmlKind.Element && kind !== XmlKind.Document) return '';
  const parts: string[] = [];
  // Descendants follow their ancestor directly in document order and start before it ends.
  for (let inner = id + 1; inner < tree.count && (id === 0 || tree.start[inner] < tree.end[id]); inner++) {
    if (tree.type[inner] === XmlKind.Text || tree.type[inner] === XmlKind.CData) parts.push(decodedText(index, inner));
  }
  return parts.join('');
}

/** The namespace name an element's prefix (or its lack of one) resolves to; null when none. */
export function namespaceOf(index: XmlIndex, id: number): string | null {
  const name = nodeName(index, id);
  const colon = name.indexOf(':');
  const prefix = colon > 0 ? name.slice(0, colon) : null;
  if (prefix === 'xml') return XML_NAMESPACE;
  const wanted = prefix === null ? 'xmlns' : `xmlns:${prefix}`;
  for (let element = id; element > 0 && index.tree.type[element] === XmlKind.Element; element = index.tree.parent[element]) {
    const declaration = nodeAttributes(index, element).find((attribute) => attribute.name === wanted);
    if (declaration) return declaration.value === '' ? null : decodeReferences(declaration.value);
  }
  return null;
}
