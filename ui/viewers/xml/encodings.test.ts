import { expect, test } from 'vitest';
import { decodeText } from '../../text/decode';
import { encodeUtf16 } from '../../text/encode';
import { parseXml } from './parse';
import { buildXmlIndex, decodedText } from './xml-index';

const document = '<?xml version="1.0" encoding="{label}"?>\n<r a="é">Grüße € \u{1F600}</r>\n';

function withMark(bytes: Uint8Array, mark: number[]): Uint8Array {
  return Uint8Array.from([...mark, ...bytes]);
}

test.each([
  { label: 'UTF-8', bytes: (text: string) => new TextEncoder().encode(text) },
  { label: 'UTF-8', bytes: (text: string) => withMark(new TextEncoder().encode(text), [0xef, 0xbb, 0xbf]) },
  { label: 'UTF-16', bytes: (text: string) => encodeUtf16(text, 'lf', true) },
  { label: 'UTF-16', bytes: (text: string) => encodeUtf16(text, 'lf', false) },
])('a $label file read through the decoder parses with its characters intact', ({ label, bytes }) => {
  const text = document.replace('{label}', label);
  const decoded = decodeText(bytes(text), { xml: true });
  expect(decoded.text.startsWith('<?xml')).toBe(true);
  const result = parseXml(decoded.text);
  if (!result.ok) throw new Error(result.error.message);
  const index = buildXmlIndex(decoded.text, result.tree);
  expect(decodedText(index, result.tree.root)).toBe('Grüße € \u{1F600}');
});

test('a windows-1252 file declared as such parses with its characters intact', () => {
  const bytes = Uint8Array.from(
    [...'<?xml version="1.0" encoding="windows-1252"?><r>']
      .map((c) => c.charCodeAt(0))
      .concat(
        [0x80, 0xe9],
        [...'</r>'].map((c) => c.charCodeAt(0)),
      ),
  );
  const decoded = decodeText(bytes, { xml: true });
  const result = parseXml(decoded.text);
  if (!result.ok) throw new Error(result.error.message);
  expect(decodedText(buildXmlIndex(decoded.text, result.tree), result.tree.root)).toBe('€é');
});

test('CRLF line breaks arrive as LF, so lines and columns count as the user sees them', () => {
  const decoded = decodeText(new TextEncoder().encode('<r>\r\n<a>\r\n</r>'), { xml: true });
  expect(parseXml(decoded.text)).toMatchObject({ ok: false, error: { line: 3, column: 1, message: '</r> doesn’t match <a> opened on line 2.' } });
});
