import { JsonMessage, badValueMessage, describeFound, errorAt, startsWord } from './errors';
import { keyName } from './key-name';
import { NodeStore } from './node-store';
import { scanNumber, scanString } from './scan';
import { JsonKind, type JsonParseResult } from './tree';

const SPACE = 0x20;
const TAB = 0x09;
const LF = 0x0a;
const CR = 0x0d;
const QUOTE = 0x22;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const BYTE_ORDER_MARK = 0xfeff;
const LETTER_T = 0x74;
const LETTER_F = 0x66;
const LETTER_N = 0x6e;

function skipWhitespace(text: string, at: number): number {
  let i = at;
  for (;;) {
    const code = text.charCodeAt(i);
    if (code !== SPACE && code !== TAB && code !== LF && code !== CR) return i;
    i++;
  }
}

function isDigitOrMinus(code: number): boolean {
  return code === 0x2d || (code >= 0x30 && code <= 0x39);
}

/**
 * Validates `text` as exactly one strict JSON value and returns its offset tree, or the first
 * error with its line and column. Nesting is tracked on an explicit stack, so depth is bounded
 * by memory, not by the call stack. Pure: the UI thread and the worker run the same code.
 */
export function parseJson(text: string): JsonParseResult {
  const length = text.length;
  const store = NodeStore.forTextLength(length);
  const containers: number[] = [];
  // Per open container: the key names of a large object, made once it outgrows a linear scan.
  const keySets: (Set<string> | null)[] = [];
  const failure = { message: '', offset: 0 };
  let valueId = -1;

  const fail = (message: string, offset: number): false => {
    failure.message = message;
    failure.offset = offset;
    return false;
  };

  /** Reads the value at `at`; returns the offset after it (after the opening bracket for a container) or −1. */
  const readValue = (at: number, parent: number, keyStart: number, keyEnd: number): number => {
    const code = text.charCodeAt(at);
    if (code === OPEN_BRACE || code === OPEN_BRACKET) {
      const isObject = code === OPEN_BRACE;
      valueId = store.add(isObject ? JsonKind.Object : JsonKind.Array, at, parent, keyStart, keyEnd);
      containers.push(valueId);
      keySets.push(null);
      return at + 1;
    }
    let kind: JsonKind;
    let end: number;
    if (code === QUOTE || isDigitOrMinus(code)) {
      const scanned = code === QUOTE ? scanString(text, at) : scanNumber(text, at);
      if (typeof scanned !== 'number') {
        fail(scanned.message, scanned.offset);
        return -1;
      }
      kind = code === QUOTE ? JsonKind.String : JsonKind.Number;
      end = scanned;
    } else if (code === LETTER_T && text.startsWith('true', at)) {
      kind = JsonKind.True;
      end = at + 4;
    } else if (code === LETTER_F && text.startsWith('false', at)) {
      kind = JsonKind.False;
      end = at + 5;
    } else if (code === LETTER_N && text.startsWith('null', at)) {
      kind = JsonKind.Null;
      end = at + 4;
    } else {
      fail(badValueMessage(text, at, 'a value'), at);
      return -1;
    }
    valueId = store.add(kind, at, parent, keyStart, keyEnd);
    store.end[valueId] = end;
    return end;
  };

  /**
   * Whether member `id` repeats an earlier key of `object`. Small objects compare the key
   * tokens in place; a larger one keeps a set of decoded names, built when it first grows past
   * the scan. Either way most keys are never copied out of the text.
   */
  const repeatsKey = (object: number, id: number): boolean => {
    const count = store.childCount[object];
    const start = store.keyStart[id];
    const end = store.keyEnd[id];
    if (count <= LINEAR_KEY_SCAN) {
      for (let m = store.firstChild[object]; m !== id; m = store.nextSibling[m]) {
        if (sameKey(text, store.keyStart[m], store.keyEnd[m], start, end)) return true;
      }
      return false;
    }
    const top = keySets.length - 1;
    let names = keySets[top];
    if (!names) {
      names = new Set();
      for (let m = store.firstChild[object]; m !== id; m = store.nextSibling[m]) names.add(keyName(text, store.keyStart[m], store.keyEnd[m]));
      keySets[top] = names;
    }
    const name = keyName(text, start, end);
    if (names.has(name)) return true;
    names.add(name);
    return false;
  };

  const parse = (): boolean => {
    let i = skipWhitespace(text, text.charCodeAt(0) === BYTE_ORDER_MARK ? 1 : 0);
    if (i >= length) return fail(JsonMessage.empty, length);
    i = readValue(i, -1, -1, -1);
    if (i < 0) return false;

    while (containers.length > 0) {
      const top = containers[containers.length - 1];
      const isObject = store.type[top] === JsonKind.Object;
      const closer = isObject ? CLOSE_BRACE : CLOSE_BRACKET;
      i = skipWhitespace(text, i);
      let code = text.charCodeAt(i);
      if (code === closer) {
        store.end[top] = i + 1;
        containers.pop();
        keySets.pop();
        i++;
        continue;
      }
      if (store.childCount[top] > 0) {
        if (i >= length) return fail(JsonMessage.missingCloser(isObject ? '}' : ']'), i);
        if (code !== COMMA) {
          if (text[i] === '/') return fail(badValueMessage(text, i, 'a comma'), i);
          const found = describeFound(text, i);
          return fail(isObject ? JsonMessage.afterProperty(found) : JsonMessage.afterItem(found), i);
        }
        const comma = i;
        i = skipWhitespace(text, i + 1);
        code = text.charCodeAt(i);
        if (code === closer) return fail(JsonMessage.trailingComma, comma);
      }

      let keyStart = -1;
      let keyEnd = -1;
      if (isObject) {
        if (code !== QUOTE) return fail(keyMessage(text, i), i);
        const scanned = scanString(text, i);
        if (typeof scanned !== 'number') return fail(scanned.message, scanned.offset);
        keyStart = i;
        keyEnd = scanned;
        i = skipWhitespace(text, keyEnd);
        if (i >= length) return fail(JsonMessage.endAfterKey, i);
        if (text.charCodeAt(i) !== COLON) return fail(JsonMessage.expectedColon(describeFound(text, i)), i);
        i = skipWhitespace(text, i + 1);
        store.keys++;
      }

      i = readValue(i, top, keyStart, keyEnd);
      if (i < 0) return false;
      if (isObject && repeatsKey(top, valueId)) store.duplicates.push(valueId);
    }

    i = skipWhitespace(text, i);
    if (i < length) {
      const c = text[i];
      if (c === '/') return fail(badValueMessage(text, i, 'the end of the file'), i);
      if (c === ',') return fail(JsonMessage.severalValues, i);
      return fail(JsonMessage.afterEnd(describeFound(text, i)), i);
    }
    return true;
  };

  if (parse()) return { ok: true, tree: store.toTree() };
  return { ok: false, error: errorAt(text, failure.offset, failure.message) };
}

/** Objects with up to this many members find repeated keys by comparing tokens in place. */
const LINEAR_KEY_SCAN = 8;

const BACKSLASH = 0x5c;

/**
 * Whether two scanned key tokens name the same key. Tokens that agree up to a first difference
 * without any escape differ as names too, which settles most pairs at their first character;
 * only an escape before or at the difference needs both names decoded.
 */
function sameKey(text: string, aStart: number, aEnd: number, bStart: number, bEnd: number): boolean {
  const length = aEnd - aStart;
  const shorter = Math.min(length, bEnd - bStart);
  for (let i = 1; i < shorter; i++) {
    const a = text.charCodeAt(aStart + i);
    const b = text.charCodeAt(bStart + i);
    if (a === BACKSLASH || b === BACKSLASH) return keyName(text, aStart, aEnd) === keyName(text, bStart, bEnd);
    if (a !== b) return false;
  }
  return length === bEnd - bStart;
}

function keyMessage(text: string, at: number): string {
  if (at >= text.length) return JsonMessage.missingCloser('}');
  const c = text[at];
  if (c === "'") return JsonMessage.singleQuotedKey;
  if (c === '/') return badValueMessage(text, at, 'a property name');
  if (startsWord(text, at)) return JsonMessage.bareKey;
  return JsonMessage.expectedKey(describeFound(text, at));
}
