import { applyLineEnding, type LineEnding } from './line-endings';

const UTF8_BOM = [0xef, 0xbb, 0xbf];

/** Encodes text as UTF-8 in the given line-ending style, with the mark in front when asked. */
export function encodeText(text: string, eol: LineEnding, bom: boolean): Uint8Array {
  const body = new TextEncoder().encode(applyLineEnding(text, eol));
  if (!bom) return body;
  const bytes = new Uint8Array(body.length + UTF8_BOM.length);
  bytes.set(UTF8_BOM);
  bytes.set(body, UTF8_BOM.length);
  return bytes;
}

/** Encodes text as UTF-16 in the given byte order, always led by its byte-order mark. */
export function encodeUtf16(text: string, eol: LineEnding, littleEndian: boolean): Uint8Array {
  const source = applyLineEnding(text, eol);
  const bytes = new Uint8Array(2 + source.length * 2);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 0xfeff, littleEndian);
  for (let i = 0; i < source.length; i++) view.setUint16(2 + i * 2, source.charCodeAt(i), littleEndian);
  return bytes;
}
