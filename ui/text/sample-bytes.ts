// Byte sequences for the encoding tests, spelled as the text they hold.
export const utf8 = (text: string) => new TextEncoder().encode(text);
export const bytes = (...parts: (number[] | Uint8Array)[]) => new Uint8Array(parts.flatMap((part) => [...part]));
/** One byte per character: the character's own code, as Latin-1 and Windows-1252 store most of them. */
export const latin1 = (text: string) => new Uint8Array([...text].map((c) => c.charCodeAt(0)));
export function utf16(text: string, littleEndian: boolean, mark = true): Uint8Array {
  const out = new Uint8Array((mark ? 2 : 0) + text.length * 2);
  const view = new DataView(out.buffer);
  let at = 0;
  if (mark) {
    view.setUint16(0, 0xfeff, littleEndian);
    at = 2;
  }
  for (let i = 0; i < text.length; i++) view.setUint16(at + i * 2, text.charCodeAt(i), littleEndian);
  return out;
}

export const BOM = [0xef, 0xbb, 0xbf];
