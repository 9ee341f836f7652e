import { ParseTrigger, type ParseTriggerEnvironment, type StructureFormat, type StructurePublisher } from '../parse-trigger';
import { jsonOutline } from './outline';
import { parseAndIndex, toParsedJson, type IndexedParse, type ParsedJson } from './parsed';
import { buildingSummary, jsonSummary, type JsonSummary } from './summary';

export { BACKGROUND_PARSE_CHARS, REPARSE_DELAY_MS } from '../parse-trigger';

/** What the parse trigger publishes of a JSON text. */
export const jsonFormat: StructureFormat<IndexedParse, ParsedJson, JsonSummary> = {
  parse: parseAndIndex,
  toParsed: toParsedJson,
  outline: (parsed) => (parsed.json ? jsonOutline(parsed.json) : []),
  summary: jsonSummary,
  building: buildingSummary,
};

/** The parse trigger for JSON documents. */
export class JsonParseTrigger<D extends { readonly text: string }> extends ParseTrigger<D, IndexedParse, ParsedJson, JsonSummary> {
  constructor(publisher: StructurePublisher<D, ParsedJson, JsonSummary>, env: ParseTriggerEnvironment<IndexedParse>) {
    super(jsonFormat, publisher, env);
  }
}
