import { buildJsonIndex, type JsonIndex } from './json-index';
import type { JsonParseError, JsonParseResult } from './tree';

/** What the views consume: the text that was parsed and either its index or its error. */
export interface ParsedJson {
  text: string;
  json: JsonIndex | null;
  error: JsonParseError | null;
}

export function toParsedJson(text: string, result: JsonParseResult): ParsedJson {
  return result.ok ? { text, json: buildJsonIndex(text, result.tree), error: null } : { text, json: null, error: result.error };
}
