import type { XmlParseError, XmlParseResult } from './tree';
import { buildXmlIndex, type XmlIndex } from './xml-index';

/** What the views consume: the text that was parsed and either its index or its error. */
export interface ParsedXml {
  text: string;
  xml: XmlIndex | null;
  error: XmlParseError | null;
}

export function toParsedXml(text: string, result: XmlParseResult): ParsedXml {
  return result.ok ? { text, xml: buildXmlIndex(text, result.tree), error: null } : { text, xml: null, error: result.error };
}
