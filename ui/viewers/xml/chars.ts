const NAME_START = 1;
const NAME_CHAR = 2;

/** Name classes of the ASCII units; everything from U+00C0 up is a name start as well. */
const ASCII = new Uint8Array(128);
for (let c = 0x41; c <= 0x5a; c++) ASCII[c] = NAME_START | NAME_CHAR;
for (let c = 0x61; c <= 0x7a; c++) ASCII[c] = NAME_START | NAME_CHAR;
for (let c = 0x30; c <= 0x39; c++) ASCII[c] = NAME_CHAR;
ASCII[0x5f] = NAME_START | NAME_CHAR;
ASCII[0x3a] = NAME_START | NAME_CHAR;
ASCII[0x2d] = NAME_CHAR;
ASCII[0x2e] = NAME_CHAR;

export function isNameStart(code: number): boolean {
  return code < 128 ? (ASCII[code] & NAME_START) !== 0 : code >= 0xc0;
}

export function isNameChar(code: number): boolean {
  return code < 128 ? (ASCII[code] & NAME_CHAR) !== 0 : code >= 0xc0 || code === 0xb7;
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
