import { parseXml } from './parse';
import { buildXmlIndex, type XmlIndex } from './xml-index';

/** The index of a text that must be well-formed; for tests. */
export function xmlIndexOf(text: string): XmlIndex {
  const result = parseXml(text);
  if (!result.ok) throw new Error(`expected ${JSON.stringify(text)} to be well-formed: ${result.error.message}`);
  return buildXmlIndex(text, result.tree);
}

/** The first node whose source starts with `start`; for tests. */
export function nodeStarting(index: XmlIndex, start: string): number {
  for (let id = 1; id < index.tree.count; id++) if (index.text.startsWith(start, index.tree.start[id])) return id;
  throw new Error(`no node starts with ${start}`);
}
