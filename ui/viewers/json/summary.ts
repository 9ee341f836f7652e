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

/** The UTF-8 length of a UTF-16 text; a surrogate pair counts once, as four bytes. */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i++;
      bytes += 4;
    } else bytes += 3;
  }
  return bytes;
}

let countedText: string | null = null;
let countedBytes = 0;

/** `utf8Length`, remembering the last text so that republishing it costs nothing. */
function byteCount(text: string): number {
  if (text !== countedText) {
    countedBytes = utf8Length(text);
    countedText = text;
  }
  return countedBytes;
}

export function buildingSummary(text: string): JsonSummary {
  return { valid: true, error: null, objects: 0, arrays: 0, keys: 0, depth: 0, bytes: byteCount(text), duplicates: 0, building: true };
}

export function jsonSummary(parsed: ParsedJson): JsonSummary {
  const bytes = byteCount(parsed.text);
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
