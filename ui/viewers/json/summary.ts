import { utf8Length } from '../../text/utf8-length';
import type { ParsedJson } from './parsed';

/** What the status bar and the shell show of a JSON document. */
export interface JsonSummary {
  valid: boolean;
  error: { message: string; line: number; column: number } | null;
  objects: number;
  arrays: number;
  keys: number;
  depth: number;
  /** The text's length in UTF-8. */
  bytes: number;
  duplicates: number;
  /** A background parse of a document without an earlier result is running; counts are 0. */
  building: boolean;
}

export function buildingSummary(text: string): JsonSummary {
  return { valid: true, error: null, objects: 0, arrays: 0, keys: 0, depth: 0, bytes: utf8Length(text), duplicates: 0, building: true };
}

export function jsonSummary(parsed: ParsedJson): JsonSummary {
  const bytes = utf8Length(parsed.text);
  if (!parsed.json) {
    const error = parsed.error && { message: parsed.error.message, line: parsed.error.line, column: parsed.error.column };
    return { valid: false, error, objects: 0, arrays: 0, keys: 0, depth: 0, bytes, duplicates: 0, building: false };
  }
  const { tree } = parsed.json;
  return {
    valid: true,
    error: null,
    objects: tree.objects,
    arrays: tree.arrays,
    keys: tree.keys,
    depth: tree.maxDepth,
    bytes,
    duplicates: tree.duplicates.length,
    building: false,
  };
}
