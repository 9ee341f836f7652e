import type { JsonParseError } from './tree';

/** What the parser expected where a bad value was met; it completes the catalogue's sentences. */
export type Expected = 'a value' | 'a comma' | 'a property name' | 'the end of the file';

/** The catalogue of messages the user sees; each sentence says how to fix the text. */
export const JsonMessage = {
  empty: 'The file is empty: there is no JSON value.',
  unterminatedString: 'The file ended inside a string: a closing " is missing.',
  lineBreakInString: 'A string can’t continue onto the next line. Close it with " on the same line, or write \\n for a line break.',
  controlInString: (code: number) => `Control characters must be escaped inside strings (found code ${code}).`,
  badUnicodeEscape: '\\u must be followed by four hexadecimal digits (0–9, a–f).',
  endAfterBackslash: 'The file ended inside a string.',
  badEscape: (c: string) => `“\\${c}” isn’t a valid escape in JSON.`,
  leadingZero: 'Numbers can’t have a leading zero (write 7, not 07).',
  infinity: 'Infinity isn’t allowed in JSON.',
  minusWithoutDigit: 'A minus sign must be followed by a digit.',
  fractionWithoutDigit: 'A number needs digits after the decimal point.',
  exponentWithoutDigit: 'An exponent (e or E) must be followed by digits.',
  endWhereExpected: (what: Expected) => `The file ended where ${what} was expected.`,
  comment: 'Comments aren’t allowed in JSON.',
  singleQuotes: 'Strings must use double quotes (") in JSON, not single quotes.',
  plusSign: 'A plus sign isn’t allowed before a number in JSON.',
  leadingDot: 'Numbers must start with a digit (write 0.5, not .5).',
  nan: 'NaN isn’t allowed in JSON.',
  undefined: 'undefined isn’t allowed in JSON (use null).',
  bareWord: (word: string) => `“${word}” isn’t valid here. Text values need double quotes; the only bare words are true, false and null.`,
  expected: (what: Expected, found: string) => `Expected ${what}, but found ${found}.`,
  missingCloser: (closer: '}' | ']') => `The file ended early: a ${closer} is missing.`,
  afterProperty: (found: string) => `Expected a comma or } after this property, but found ${found}.`,
  afterItem: (found: string) => `Expected a comma or ] after this item, but found ${found}.`,
  trailingComma: 'Trailing commas aren’t allowed in JSON: remove the comma before the closing bracket.',
  singleQuotedKey: 'Property names must use double quotes (") in JSON, not single quotes.',
  bareKey: 'Property names must be in double quotes in JSON.',
  expectedKey: (found: string) => `Expected a property name in double quotes, but found ${found}.`,
  endAfterKey: 'The file ended early: a value is missing after the property name.',
  expectedColon: (found: string) => `Expected a colon (:) after the property name, but found ${found}.`,
  severalValues: 'Only one JSON value is allowed per file. To list several values, wrap them in [ ].',
  afterEnd: (found: string) => `Unexpected content after the end of the JSON data: ${found}.`,
} as const;

const BARE_WORD = /^[\p{L}_$][\p{L}0-9_$]*/u;
const WORD_START = /^[\p{L}_$]/u;
/** A bare word is quoted back to the user only this far, so a long run can't flood the message. */
const BARE_WORD_WINDOW = 40;

/** Names the character at `offset` for a message: the end, a control code, or the character quoted. */
export function describeFound(text: string, offset: number): string {
  if (offset >= text.length) return 'the end of the file';
  const code = text.codePointAt(offset)!;
  if (code < 32) return `a control character (code ${code})`;
  return `“${String.fromCodePoint(code)}”`;
}

/** Whether a bare word (a letter, "_" or "$") starts at `offset`. */
export function startsWord(text: string, offset: number): boolean {
  return WORD_START.test(text.slice(offset, offset + 2));
}

/** The message for text that can't start what was expected at `offset`. */
export function badValueMessage(text: string, offset: number, what: Expected): string {
  if (offset >= text.length) return JsonMessage.endWhereExpected(what);
  const c = text[offset];
  if (c === '/' && (text[offset + 1] === '/' || text[offset + 1] === '*')) return JsonMessage.comment;
  if (c === "'") return JsonMessage.singleQuotes;
  if (c === '+') return JsonMessage.plusSign;
  if (c === '.') return JsonMessage.leadingDot;
  if (text.startsWith('NaN', offset)) return JsonMessage.nan;
  if (text.startsWith('Infinity', offset)) return JsonMessage.infinity;
  if (text.startsWith('undefined', offset)) return JsonMessage.undefined;
  const word = BARE_WORD.exec(text.slice(offset, offset + BARE_WORD_WINDOW));
  if (word) return JsonMessage.bareWord(word[0]);
  return JsonMessage.expected(what, describeFound(text, offset));
}

/** The error record for `message` at `offset`, clamped to the text, with its 1-based line and column. */
export function errorAt(text: string, offset: number, message: string): JsonParseError {
  const at = Math.min(Math.max(offset, 0), text.length);
  let line = 1;
  let lineStart = 0;
  for (let i = text.indexOf('\n'); i >= 0 && i < at; i = text.indexOf('\n', i + 1)) {
    line++;
    lineStart = i + 1;
  }
  return { message, offset: at, line, column: at - lineStart + 1 };
}
