import type { StructureFormat } from '../parse-trigger';
import { treeViewer } from '../tree-grammar';
import { xmlNodeAtOffset, xmlTreeRules } from './expansion';
import { outlineNode, xmlOutline, xmlOutlineId } from './outline';
import { parseXml } from './parse';
import { toParsedXml, type ParsedXml } from './parsed';
import { searchXml } from './search';
import { xmlSummary, type XmlSummary } from './summary';
import type { XmlParseResult } from './tree';
import { xmlAnswerResult } from './worker-protocol';
import { writeXml } from './write-tree';
import { buildXmlIndex, nodeLine } from './xml-index';

/** What the parse trigger publishes of an XML text. */
export const xmlStructure: StructureFormat<XmlParseResult, ParsedXml, XmlSummary> = {
  parse: parseXml,
  toParsed: toParsedXml,
  outline: (parsed) => (parsed.xml ? xmlOutline(parsed.xml) : []),
  summary: (parsed) => xmlSummary(parsed.text, parsed.xml ? { ok: true, tree: parsed.xml.tree } : { ok: false, error: parsed.error! }),
  building: (text) => xmlSummary(text, null),
};

/** The UI's one XML viewer: its state, its parse trigger and what its view shows. Its navigation requests carry only an offset. */
export const xmlViewer = treeViewer({
  structure: xmlStructure,
  createWorker: () => new Worker(new URL('./parse-worker.ts', import.meta.url), { type: 'module' }),
  resultOf: xmlAnswerResult,
  view: {
    name: 'XML',
    language: 'xml',
    indexOf: (parsed) => parsed.xml,
    rules: xmlTreeRules,
    rowIdPrefix: 'xr-',
    nodeLine,
    nodeAtOffset: xmlNodeAtOffset,
    nodeOfOutlineId: outlineNode,
    outlineIdOf: xmlOutlineId,
    search: searchXml,
    parse(text) {
      const result = parseXml(text);
      return result.ok ? buildXmlIndex(text, result.tree) : null;
    },
    write: writeXml,
    indentKey: 'nivra.xml.indent',
    formatTip: 'Re-indent (only spacing between elements changes)',
    minifyTip: 'Remove spacing between elements (text is kept)',
    searchPlaceholder: 'Search XML',
    searchLabel: 'Search element names, attributes and text',
  },
});
