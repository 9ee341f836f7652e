import { buildJsonIndex, type JsonIndex } from './json-index';
import { parseJson } from './parse';

/** The index of a text that must parse; for tests. */
export function indexOf(text: string): JsonIndex {
  const result = parseJson(text);
  if (!result.ok) throw new Error(`expected ${JSON.stringify(text)} to parse: ${result.error.message}`);
  return buildJsonIndex(text, result.tape);
}
