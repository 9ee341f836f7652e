const NAME_START = 1;
const NAME_CHAR = 2;

/** Name classes of the ASCII units. */
const ASCII = new Uint8Array(128);
for (let c = 0x41; c <= 0x5a; c++) ASCII[c] = NAME_START | NAME_CHAR;
for (let c = 0x61; c <= 0x7a; c++) ASCII[c] = NAME_START | NAME_CHAR;
for (let c = 0x30; c <= 0x39; c++) ASCII[c] = NAME_CHAR;
ASCII[0x5f] = NAME_START | NAME_CHAR;
ASCII[0x3a] = NAME_START | NAME_CHAR;
ASCII[0x2d] = NAME_CHAR;
ASCII[0x2e] = NAME_CHAR;

/**
 * XML 1.0's name start characters beyond ASCII, per UTF-16 unit: the characters above U+FFFF
 * arrive as surrogate pairs, so the high surrogates up to U+EFFFF and every low surrogate count.
 */
function isWideNameStart(code: number): boolean {
  if (code < 0x2070) {
    return (code >= 0xc0 && code <= 0x2ff && code !== 0xd7 && code !== 0xf7) || (code >= 0x370 && code <= 0x1fff && code !== 0x37e) || code === 0x200c || code === 0x200d;
  }
  if (code < 0xd800) return code <= 0x218f || (code >= 0x2c00 && code <= 0x2fef) || code >= 0x3001;
  if (code < 0xe000) return code <= 0xdb7f || code >= 0xdc00;
  return (code >= 0xf900 && code <= 0xfdcf) || (code >= 0xfdf0 && code <= 0xfffd);
}

export function isNameStart(code: number): boolean {
  return code < 128 ? (ASCII[code] & NAME_START) !== 0 : isWideNameStart(code);
}

export function isNameChar(code: number): boolean {
  if (code < 128) return (ASCII[code] & NAME_CHAR) !== 0;
  return isWideNameStart(code) || code === 0xb7 || (code >= 0x300 && code <= 0x36f) || code === 0x203f || code === 0x2040;
}

/** XML's own white space: space, tab, LF and CR. */
export function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x0a || code === 0x09 || code === 0x0d;
}

/** Whether a unit may appear in an XML document; surrogate units pass, the pairs were decoded already. */
export function isAllowedChar(code: number): boolean {
  if (code >= 0x20) return code < 0xfffe;
  return code === 0x09 || code === 0x0a || code === 0x0d;
}

/** The offset after the name starting at `at`; `at` itself when no name starts there. */
export function nameEnd(text: string, at: number): number {
  if (!isNameStart(text.charCodeAt(at))) return at;
  let i = at + 1;
  while (isNameChar(text.charCodeAt(i))) i++;
  return i;
}

export function skipSpace(text: string, at: number): number {
  let i = at;
  while (isSpace(text.charCodeAt(i))) i++;
  return i;
}

/** The wide white space of "the file is empty": XML's own plus the other Unicode spaces and U+FEFF. */
export function isWideSpaceOnly(text: string): boolean {
  return /^[\s\uFEFF]*$/.test(text);
}
