import { JsonMessage } from './errors';

/** A failed scan: the catalogue message and the offset it points at. */
export interface ScanError {
  message: string;
  offset: number;
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const LF = 0x0a;

function isHex(code: number): boolean {
  return (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x46) || (code >= 0x61 && code <= 0x66);
}

function isDigit(code: number): boolean {
  return code >= 0x30 && code <= 0x39;
}

/**
 * Scans the string whose opening quote is at `start`; returns the offset after its closing
 * quote. The content is checked, never decoded.
 */
export function scanString(text: string, start: number): number | ScanError {
  const length = text.length;
  let i = start + 1;
  while (i < length) {
    const code = text.charCodeAt(i);
    // Most characters of a string sort above the backslash (lower-case letters, everything wide): one test passes them.
    if (code > BACKSLASH) {
      i++;
      continue;
    }
    if (code === QUOTE) return i + 1;
    if (code === BACKSLASH) {
      if (i + 1 >= length) return { message: JsonMessage.endAfterBackslash, offset: i };
      const c = text[i + 1];
      if (c === 'u') {
        for (let k = i + 2; k < i + 6; k++) {
          if (k >= length || !isHex(text.charCodeAt(k))) return { message: JsonMessage.badUnicodeEscape, offset: i };
        }
        i += 6;
      } else if ('"\\/bfnrt'.includes(c)) {
        i += 2;
      } else {
        return { message: JsonMessage.badEscape(String.fromCodePoint(text.codePointAt(i + 1)!)), offset: i };
      }
    } else if (code < 32) {
      return { message: code === LF ? JsonMessage.lineBreakInString : JsonMessage.controlInString(code), offset: i };
    } else {
      i++;
    }
  }
  return { message: JsonMessage.unterminatedString, offset: start };
}

/** Scans the number starting at `start` ("-" or a digit); returns the offset after it. Its value is never computed. */
export function scanNumber(text: string, start: number): number | ScanError {
  let i = start;
  if (text.charCodeAt(i) === 0x2d) {
    i++;
    if (!isDigit(text.charCodeAt(i))) {
      const message = text.startsWith('Infinity', i) ? JsonMessage.infinity : JsonMessage.minusWithoutDigit;
      return { message, offset: start };
    }
  }
  if (text.charCodeAt(i) === 0x30) {
    i++;
    if (isDigit(text.charCodeAt(i))) return { message: JsonMessage.leadingZero, offset: start };
  } else {
    while (isDigit(text.charCodeAt(i))) i++;
  }
  if (text.charCodeAt(i) === 0x2e) {
    i++;
    if (!isDigit(text.charCodeAt(i))) return { message: JsonMessage.fractionWithoutDigit, offset: i };
    while (isDigit(text.charCodeAt(i))) i++;
  }
  const e = text.charCodeAt(i);
  if (e === 0x65 || e === 0x45) {
    i++;
    const sign = text.charCodeAt(i);
    if (sign === 0x2b || sign === 0x2d) i++;
    if (!isDigit(text.charCodeAt(i))) return { message: JsonMessage.exponentWithoutDigit, offset: i };
    while (isDigit(text.charCodeAt(i))) i++;
  }
  return i;
}
