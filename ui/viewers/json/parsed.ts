import { indexParts, type JsonIndex, type JsonIndexParts } from './json-index';
import { parseJson } from './parse';
import type { JsonParseError } from './tree';

/** What the views consume: the text that was parsed and either its index or its error. */
export interface ParsedJson {
  text: string;
  json: JsonIndex | null;
  error: JsonParseError | null;
}

/** A parse with its index parts, made wherever the parse ran so the UI thread only assembles it. */
export type IndexedParse = ({ ok: true } & JsonIndexParts) | { ok: false; error: JsonParseError };

export function parseAndIndex(text: string): IndexedParse {
  const result = parseJson(text);
  if (!result.ok) return result;
  const { tree, lineStarts, position } = indexParts(text, result.tape);
  return { ok: true, tree, lineStarts, position };
}

export function toParsedJson(text: string, result: IndexedParse): ParsedJson {
  if (!result.ok) return { text, json: null, error: result.error };
  const { tree, lineStarts, position } = result;
  return { text, json: { text, tree, lineStarts, position }, error: null };
}
