import { ParseTrigger, type ParseTriggerEnvironment, type StructureFormat, type StructurePublisher } from '../parse-trigger';
import { jsonOutline } from './outline';
import { parseJson } from './parse';
import { toParsedJson, type ParsedJson } from './parsed';
import { buildingSummary, jsonSummary, type JsonSummary } from './summary';
import type { JsonParseResult } from './tree';

export { BACKGROUND_PARSE_CHARS, REPARSE_DELAY_MS } from '../parse-trigger';

/** What the parse trigger publishes of a JSON text. */
export const jsonFormat: StructureFormat<JsonParseResult, ParsedJson, JsonSummary> = {
  parse: parseJson,
  toParsed: toParsedJson,
  outline: (parsed) => (parsed.json ? jsonOutline(parsed.json) : []),
  summary: jsonSummary,
  building: buildingSummary,
};

/** The parse trigger for JSON documents. */
export class JsonParseTrigger<D extends { readonly text: string }> extends ParseTrigger<D, JsonParseResult, ParsedJson, JsonSummary> {
  constructor(publisher: StructurePublisher<D, ParsedJson, JsonSummary>, env: ParseTriggerEnvironment<JsonParseResult>) {
    super(jsonFormat, publisher, env);
  }
}
