import type { StructureFormat } from '../parse-trigger';
import { treeViewer } from '../tree-grammar';
import { jsonTreeRules, nodeAtOffset } from './expansion';
import { buildJsonIndex, nodeLine } from './json-index';
import { jsonOutline, jsonOutlineId, nodeOfOutlineId } from './outline';
import { parseJson } from './parse';
import { parseAndIndex, toParsedJson, type IndexedParse, type ParsedJson } from './parsed';
import { searchJson } from './search';
import { buildingSummary, jsonSummary, type JsonSummary } from './summary';
import { jsonAnswerResult } from './worker-protocol';
import { writeJson } from './write-tree';

/** What the parse trigger publishes of a JSON text. */
export const jsonStructure: StructureFormat<IndexedParse, ParsedJson, JsonSummary> = {
  parse: parseAndIndex,
  toParsed: toParsedJson,
  outline: (parsed) => (parsed.json ? jsonOutline(parsed.json) : []),
  summary: jsonSummary,
  building: buildingSummary,
};

/** The UI's one JSON viewer: its state, its parse trigger and what its view shows. */
export const jsonViewer = treeViewer({
  structure: jsonStructure,
  createWorker: () => new Worker(new URL('./parse-worker.ts', import.meta.url), { type: 'module' }),
  resultOf: jsonAnswerResult,
  view: {
    name: 'JSON',
    language: 'json',
    indexOf: (parsed) => parsed.json,
    rules: jsonTreeRules,
    rowIdPrefix: 'jr-',
    nodeLine,
    nodeAtOffset,
    nodeOfOutlineId,
    outlineIdOf: jsonOutlineId,
    search: searchJson,
    parse(text) {
      const result = parseJson(text);
      return result.ok ? buildJsonIndex(text, result.tape) : null;
    },
    write: writeJson,
    indentKey: 'nivra.json.indent',
    formatTip: 'Re-indent the whole file',
    minifyTip: 'Remove all spacing',
    searchPlaceholder: 'Search keys and values',
    searchLabel: 'Search keys and values',
  },
});
