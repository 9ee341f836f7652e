import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { checkAsyncProperty } from '../platform/property-check';
import { decodeText, decodeTextInSlices } from '../text/decode';
import { encodeText, encodeUtf16 } from '../text/encode';
import type { LineEnding } from '../text/line-endings';
import { xmlBytes } from './xml-bytes';

const BREAKS: Record<LineEnding, string> = { lf: '\n', crlf: '\r\n', cr: '\r' };
const ascii = (text: string) => Uint8Array.from(text, (char) => char.charCodeAt(0));
const hex = (bytes: Uint8Array) => [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join(' ');

/** A line of any characters, ASCII ones most often, with no line break in it. */
const textLine = fc.oneof(fc.string({ maxLength: 12 }), fc.string({ unit: 'binary', maxLength: 12 }), fc.constant('\ufeff')).map((line) => line.replace(/[\r\n]/g, ''));
const textLines = fc.array(textLine, { maxLength: 8 });

/** The five bytes Windows-1252 leaves unassigned: a file holding one asks before it is saved. */
const UNASSIGNED = [0x81, 0x8d, 0x8f, 0x90, 0x9d];

/** A line of bytes below `limit`, with no line break and no unassigned byte in it. */
const byteLines = (limit: number) =>
  fc.array(
    fc.array(
      fc.integer({ min: 0, max: limit - 1 }).filter((byte) => byte !== 0x0a && byte !== 0x0d && !UNASSIGNED.includes(byte)),
      { maxLength: 12 },
    ),
    { maxLength: 8 },
  );

function joinBytes(head: string, lines: number[][], eol: LineEnding): Uint8Array {
  const parts = lines.map((line) => String.fromCharCode(...line));
  return ascii(head + parts.join(BREAKS[eol]));
}

/** How a file of one writable kind is written by another program. */
interface Kind {
  name: string;
  xml: boolean;
  file: (eol: LineEnding) => fc.Arbitrary<Uint8Array>;
}

const declaring = (label: string) => `<?xml version="1.0" encoding="${label}"?>`;

const kinds: Kind[] = [
  { name: 'UTF-8 Markdown', xml: false, file: (eol) => textLines.map((lines) => encodeText(lines.join('\n'), eol, false)) },
  { name: 'UTF-8 Markdown with a mark', xml: false, file: (eol) => textLines.map((lines) => encodeText(lines.join('\n'), eol, true)) },
  { name: 'UTF-8 XML', xml: true, file: (eol) => textLines.map((lines) => encodeText(declaring('UTF-8') + lines.join('\n'), eol, false)) },
  { name: 'UTF-8 XML with a mark', xml: true, file: (eol) => textLines.map((lines) => encodeText(lines.join('\n'), eol, true)) },
  { name: 'UTF-16 LE XML', xml: true, file: (eol) => textLines.map((lines) => encodeUtf16(lines.join('\n'), eol, true)) },
  {
    name: 'UTF-16 BE XML declaring UTF-16',
    xml: true,
    file: (eol) => textLines.map((lines) => encodeUtf16(declaring('UTF-16') + lines.join('\n'), eol, false)),
  },
  { name: 'Windows-1252 XML', xml: true, file: (eol) => byteLines(256).map((lines) => joinBytes(declaring('windows-1252'), lines, eol)) },
  { name: 'Latin-1 XML', xml: true, file: (eol) => byteLines(256).map((lines) => joinBytes(declaring('ISO-8859-1'), lines, eol)) },
  { name: 'ASCII XML', xml: true, file: (eol) => byteLines(128).map((lines) => joinBytes(declaring('US-ASCII'), lines, eol)) },
];

const neverAsked = async (): Promise<string> => {
  throw new Error('a file read in a writable encoding must save without a question');
};

describe('a file read and saved unchanged keeps every byte', () => {
  test.each(kinds.flatMap((kind) => (['lf', 'crlf', 'cr'] as const).map((eol) => ({ ...kind, eol }))))('$name, $eol', async ({ xml, file, eol }) => {
    await checkAsyncProperty(
      fc.asyncProperty(file(eol), fc.integer({ min: 1, max: 9 }), async (bytes, sliceBytes) => {
        const decoded = decodeText(bytes, { xml });
        expect(await decodeTextInSlices(bytes, { xml }, async () => {}, sliceBytes)).toEqual(decoded);
        const saved = xml
          ? (await xmlBytes({ name: 'f.xml', ...decoded, replaceText: () => {} }, neverAsked))!.bytes
          : encodeText(decoded.text, decoded.eol, decoded.bom);
        expect(hex(saved)).toBe(hex(bytes));
      }),
      100,
    );
  });
});
