import { utf8Length } from '../../text/utf8-length';
import { XmlKind, type XmlParseResult } from './tree';

/** What the status bar and the shell show of an XML document. */
export interface XmlSummary {
  wellFormed: boolean;
  error: { message: string; line: number; column: number } | null;
  elements: number;
  attributes: number;
  /** The largest depth of any element: a lone root element gives 1. */
  depth: number;
  /** The UTF-8 length of the text. */
  bytes: number;
  /** A first parse is still running in the background; the counts are 0 until it ends. */
  building: boolean;
}

/** The summary of `text` from its parse, or the building state while there is none yet. */
export function xmlSummary(text: string, result: XmlParseResult | null): XmlSummary {
  const bytes = utf8Length(text);
  if (result === null) return { wellFormed: true, error: null, elements: 0, attributes: 0, depth: 0, bytes, building: true };
  if (!result.ok) {
    const { message, line, column } = result.error;
    return { wellFormed: false, error: { message, line, column }, elements: 0, attributes: 0, depth: 0, bytes, building: false };
  }
  const { tree } = result;
  let depth = 0;
  for (let id = 0; id < tree.count; id++) {
    if (tree.type[id] === XmlKind.Element && tree.depth[id] > depth) depth = tree.depth[id];
  }
  return { wellFormed: true, error: null, elements: tree.elements, attributes: tree.attributes, depth, bytes, building: false };
}
