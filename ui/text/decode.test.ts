import { describe, expect, test, vi } from 'vitest';
import { decodeText, decodeTextInSlices, type DecodedText } from './decode';
import { encodeText } from './encode';
import { BOM, bytes, latin1, utf16, utf8 } from './sample-bytes';
import { utf8Length } from './utf8-length';

interface Case {
  name: string;
  input: Uint8Array;
  xml?: boolean;
  expected: Partial<DecodedText>;
}

const cases: Case[] = [
  {
    name: 'empty file',
    input: new Uint8Array(),
    expected: { text: '', eol: 'lf', mixedEol: false, bom: false, encoding: 'utf-8', encodingChanged: false },
  },
  {
    name: 'UTF-8 with LF',
    input: utf8('# Title\nnaïve\n'),
    expected: { text: '# Title\nnaïve\n', eol: 'lf', mixedEol: false, bom: false, encoding: 'utf-8', encodingChanged: false },
  },
  {
    name: 'UTF-8 with BOM and CRLF',
    input: bytes(BOM, utf8('a\r\nb\r\n')),
    expected: { text: 'a\nb\n', eol: 'crlf', mixedEol: false, bom: true, encoding: 'utf-8', encodingChanged: false },
  },
  {
    name: 'classic Mac CR',
    input: utf8('a\rb\r'),
    expected: { text: 'a\nb\n', eol: 'cr', mixedEol: false, bom: false, encoding: 'utf-8' },
  },
  {
    name: 'one pair and one lone LF',
    input: utf8('a\r\nb\nc'),
    expected: { text: 'a\nb\nc', eol: 'lf', mixedEol: true },
  },
  {
    name: 'two lone CRs and one pair',
    input: utf8('a\rb\rc\r\nd'),
    expected: { text: 'a\nb\nc\nd', eol: 'cr', mixedEol: true },
  },
  {
    name: 'one pair and one lone CR',
    input: utf8('a\r\nb\rc'),
    expected: { text: 'a\nb\nc', eol: 'crlf', mixedEol: true },
  },
  {
    name: 'UTF-8 mark followed by invalid UTF-8 falls back to Windows-1252 whole',
    input: bytes(BOM, [0x61, 0xe9, 0x62]),
    expected: { text: 'ï»¿aéb', bom: false, encoding: 'windows-1252', encodingChanged: true },
  },
  {
    name: 'invalid UTF-8 becomes Windows-1252',
    input: latin1('caf\u00e9 \u0080'),
    expected: { text: 'café €', bom: false, encoding: 'windows-1252', encodingChanged: true },
  },
  {
    name: 'overlong UTF-8 sequence is not UTF-8',
    input: bytes([0xc0, 0xaf]),
    expected: { text: 'À¯', encoding: 'windows-1252', encodingChanged: true },
  },
  {
    name: 'encoded surrogate is not UTF-8',
    input: bytes([0xed, 0xa0, 0x80]),
    expected: { encoding: 'windows-1252' },
  },
  {
    name: 'a character cut by the end is the writer’s, still being written: UTF-8 without it',
    input: bytes(utf8('Café 7 '), [0xe2, 0x82]),
    expected: { text: 'Café 7 ', encoding: 'utf-8', encodingChanged: false, used: 8 },
  },
  {
    name: 'only a cut character: nothing shows UTF-8, so every byte is kept until a later read tells',
    input: new Uint8Array([0xef, 0xbb]),
    expected: { text: '\u00ef\u00bb', bom: false, encoding: 'windows-1252', used: 2, provisional: true },
  },
  {
    name: 'a finished Windows-1252 file ending in a byte that starts UTF-8 keeps that byte',
    input: bytes(utf8('Caf'), [0xe9]),
    expected: { text: 'Café', encoding: 'windows-1252', used: 4, provisional: true },
  },
  {
    name: 'a truncated sequence before the end is not UTF-8',
    input: bytes(utf8('ok'), [0xe2, 0x82], utf8('!')),
    expected: { text: 'ok\u00e2\u201a!', encoding: 'windows-1252', used: 5 },
  },
  {
    name: 'a cut character after bytes that are not UTF-8 is Windows-1252 with the rest',
    input: bytes(utf8('a'), [0xff], utf8('b'), [0xc3]),
    expected: { text: 'a\u00ffb\u00c3', encoding: 'windows-1252', used: 4 },
  },
  {
    name: 'byte 0x81 decodes to U+0081',
    input: bytes([0x41, 0x81]),
    expected: { text: 'A\u0081', encoding: 'windows-1252' },
  },
  {
    name: 'UTF-16 LE Markdown is converted on save',
    input: utf16('# Hi\r\nthere', true),
    expected: { text: '# Hi\nthere', eol: 'crlf', bom: false, encoding: 'utf-16le', encodingChanged: true },
  },
  {
    name: 'UTF-16 BE JSON is converted on save',
    input: utf16('{"a": "ü"}', false),
    expected: { text: '{"a": "ü"}', bom: false, encoding: 'utf-16be', encodingChanged: true },
  },
  {
    name: 'UTF-16 LE XML keeps its encoding',
    input: utf16('<a/>\n', true),
    xml: true,
    expected: { text: '<a/>\n', encoding: 'utf-16le', encodingChanged: false },
  },
  {
    name: 'UTF-16 BE XML without declaration keeps its encoding',
    input: utf16('<a>😀</a>\r\n', false),
    xml: true,
    expected: { text: '<a>😀</a>\n', eol: 'crlf', encoding: 'utf-16be', encodingChanged: false },
  },
  {
    name: 'XML declaring ISO-8859-1 reads the Windows-1252 table',
    input: latin1('<?xml version="1.0" encoding="ISO-8859-1"?>\n<a>\u00e9\u0080</a>'),
    xml: true,
    expected: {
      text: '<?xml version="1.0" encoding="ISO-8859-1"?>\n<a>é€</a>',
      encoding: 'windows-1252',
      encodingChanged: false,
      bom: false,
    },
  },
  {
    name: 'XML declaring Shift_JIS reads Shift_JIS and is converted on save',
    input: bytes(latin1("<?xml version='1.0' encoding='Shift_JIS'?><a>"), [0x93, 0xfa, 0x96, 0x7b], latin1('</a>')),
    xml: true,
    expected: { text: "<?xml version='1.0' encoding='Shift_JIS'?><a>日本</a>", encoding: 'shift_jis', encodingChanged: true },
  },
  {
    name: 'XML declaring ISO-8859-2 reads ISO-8859-2',
    input: bytes(latin1('<?xml version="1.0" encoding="iso-8859-2"?><a>'), [0xb1], latin1('</a>')),
    xml: true,
    expected: { text: '<?xml version="1.0" encoding="iso-8859-2"?><a>ą</a>', encoding: 'iso-8859-2', encodingChanged: true },
  },
  {
    name: 'XML declaring an unknown label is read as UTF-8',
    input: utf8('<?xml version="1.0" encoding="klingon"?><a>é</a>'),
    xml: true,
    expected: { encoding: 'utf-8', encodingChanged: false },
  },
  {
    name: 'XML declaring UTF-8 after a mark keeps the mark',
    input: bytes(BOM, utf8('<?xml version="1.0" encoding="utf-8"?>\r\n<a/>')),
    xml: true,
    expected: { text: '<?xml version="1.0" encoding="utf-8"?>\n<a/>', bom: true, encoding: 'utf-8', eol: 'crlf' },
  },
  {
    name: 'XML declaring Windows-1252 after a UTF-8 mark',
    input: bytes(BOM, latin1('<?xml version="1.0" encoding="windows-1252"?><a>\u00e9</a>')),
    xml: true,
    expected: { encoding: 'windows-1252', bom: false, encodingChanged: false },
  },
  {
    name: 'an encoding attribute beyond the first 200 bytes is not honoured',
    input: latin1(`<?xml version="1.0"${' '.repeat(200)}encoding="ISO-8859-1"?><a>\u00e9</a>`),
    xml: true,
    expected: { encoding: 'windows-1252', encodingChanged: true },
  },
  {
    name: 'a declaration in a Markdown file is ignored',
    input: latin1('<?xml version="1.0" encoding="ISO-8859-1"?>\u00e9\n'),
    expected: { encoding: 'windows-1252', encodingChanged: true },
  },
  {
    name: 'XML declaring UTF-16 in single bytes is read by its bytes as UTF-8',
    input: latin1('<?xml version="1.0" encoding="UTF-16"?><a/>'),
    xml: true,
    expected: { text: '<?xml version="1.0" encoding="UTF-16"?><a/>', bom: false, encoding: 'utf-8', encodingChanged: false },
  },
  {
    name: 'XML declaring UTF-16 BE after a UTF-8 mark is read as UTF-8 with the mark',
    input: bytes(BOM, utf8("<?xml version='1.0' encoding='UTF-16BE'?><a>é</a>")),
    xml: true,
    expected: { text: "<?xml version='1.0' encoding='UTF-16BE'?><a>é</a>", bom: true, encoding: 'utf-8', encodingChanged: false },
  },
  {
    name: 'XML declaring UTF-16 over bytes that are not UTF-8 falls back to Windows-1252',
    input: latin1('<?xml version="1.0" encoding="unicode"?><a>\u00e9</a>'),
    xml: true,
    expected: { text: '<?xml version="1.0" encoding="unicode"?><a>é</a>', encoding: 'windows-1252', encodingChanged: true },
  },
];

describe('decodeText', () => {
  test.each(cases)('$name', ({ input, xml, expected }) => {
    expect(decodeText(input, { xml })).toMatchObject(expected);
  });

  test('accepts an ArrayBuffer', () => {
    expect(decodeText(utf8('hi').buffer as ArrayBuffer).text).toBe('hi');
  });

  test('never starts the text with a mark', () => {
    for (const input of [bytes(BOM, utf8('x')), utf16('x', true), utf16('x', false)]) {
      expect(decodeText(input).text).toBe('x');
    }
  });
});

describe('decoding in slices gives what one call gives', () => {
  const inputs: [string, Uint8Array, boolean?][] = [
    ...cases.map(({ name, input, xml }): [string, Uint8Array, boolean?] => [name, input, xml]),
    ['CR LF pairs at every cut', utf8('a\r\nb\r\n\r\nc\r')],
    ['a mark inside the text is kept', utf8('a\ufeffb')],
    ['characters of two, three and four bytes', utf8('ab é € 😀 ø\nz')],
    ['ASCII slices between wide ones', utf8(`${'x'.repeat(40)}ü${'y'.repeat(40)}`)],
    ['invalid UTF-8 far into the text', bytes(utf8('é'.repeat(30)), [0xff], utf8('tail'))],
    ['UTF-16 with a pair across cuts', utf16('a😀b\r\nc', true)],
  ];
  const immediately = () => Promise.resolve();

  test.each(inputs.flatMap(([name, input, xml]) => [1, 2, 3, 5, 64].map((slice) => ({ name, input, xml, slice }))))(
    '$name, $slice-byte slices',
    async ({ input, xml, slice }) => {
      const decoded = await decodeTextInSlices(input, { xml }, immediately, slice);
      expect(decoded).toEqual(decodeText(input, { xml }));
      // The length is remembered, not measured again: it must be the true one.
      expect(utf8Length(decoded.text)).toBe(new TextEncoder().encode(decoded.text).length);
    },
  );

  test('gives the thread back while decoding', async () => {
    let pauses = 0;
    const clock = vi.spyOn(performance, 'now');
    let now = 0;
    clock.mockImplementation(() => (now += 10));
    await decodeTextInSlices(utf8('é'.repeat(100)), {}, async () => void pauses++, 16);
    clock.mockRestore();
    expect(pauses).toBeGreaterThan(3);
  });
});

describe('saving an unedited file gives back the bytes that were read', () => {
  const plain: [string, Uint8Array][] = [
    ['UTF-8', utf8('# Title\n\nbody\n')],
    ['UTF-8 with BOM', bytes(BOM, utf8('# Title\n'))],
    ['CRLF with BOM', bytes(BOM, utf8('a\r\nb\r\n'))],
    ['CR', utf8('a\rb\r')],
    ['no final break', utf8('a\r\nb')],
    ['astral characters', utf8('😀\n')],
  ];
  test.each(plain)('Markdown %s', (_name, input) => {
    const decoded = decodeText(input);
    expect(decoded.encodingChanged).toBe(false);
    expect(encodeText(decoded.text, decoded.eol, decoded.bom)).toEqual(input);
  });
});
