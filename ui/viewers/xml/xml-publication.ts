import type { StructureFormat } from '../parse-trigger';
import { createPublication } from '../publication';
import { parseXmlInBackground } from './background-parse';
import { xmlOutline } from './outline';
import { parseXml } from './parse';
import { toParsedXml, type ParsedXml } from './parsed';
import { xmlSummary, type XmlSummary } from './summary';
import type { XmlParseResult } from './tree';
import { xmlState } from './xml-state.svelte';

/** What the parse trigger publishes of an XML text. */
export const xmlFormat: StructureFormat<XmlParseResult, ParsedXml, XmlSummary> = {
  parse: parseXml,
  toParsed: toParsedXml,
  outline: (parsed) => (parsed.xml ? xmlOutline(parsed.xml) : []),
  summary: (parsed) =>
    xmlSummary(parsed.text, parsed.xml ? { ok: true, tree: parsed.xml.tree } : { ok: false, error: parsed.error! }),
  building: (text) => xmlSummary(text, null),
};

/** The UI's one XML parse trigger and its connection to the shell. */
export const xmlPublication = createPublication(xmlState, xmlFormat, parseXmlInBackground);
