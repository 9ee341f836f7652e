import { describe, expect, test, vi } from 'vitest';
import { decodeText, type DecodedText } from '../text/decode';
import type { LineEnding } from '../text/line-endings';
import { BOM, bytes, latin1, utf16, utf8 } from '../text/sample-bytes';
import type { QuestionRequest } from './lifecycle-ui';
import { xmlBytes, type XmlSaveSource } from './xml-bytes';

class FakeDocument implements XmlSaveSource {
  replaced: string[] = [];
  constructor(
    public text: string,
    public encoding = 'utf-8',
    public eol: LineEnding = 'lf',
    public bom = false,
    public name = 'feed.xml',
  ) {}
  replaceText(text: string) {
    this.replaced.push(text);
    this.text = text;
  }
}

const answering = (answer: string) => vi.fn(async (_request: QuestionRequest) => answer);
const hex = (bytes: Uint8Array | undefined) => [...(bytes ?? [])].map((b) => b.toString(16).padStart(2, '0')).join(' ');

describe('xmlBytes without a question', () => {
  test.each([
    ['no declaration, read as UTF-8', '<a/>', 'utf-8', false, 'utf-8', '3c 61 2f 3e'],
    ['no declaration, UTF-8 with mark', '<a/>', 'utf-8', true, 'utf-8', 'ef bb bf 3c 61 2f 3e'],
    ['no declaration, read as Windows-1252 by fallback', '<a>é</a>', 'windows-1252', false, 'utf-8', '3c 61 3e c3 a9 3c 2f 61 3e'],
    ['no declaration, read as UTF-16 BE', '<a/>', 'utf-16be', false, 'utf-16be', 'fe ff 00 3c 00 61 00 2f 00 3e'],
    ['declaration without encoding', '<?xml version="1.0"?><a/>', 'shift_jis', false, 'utf-8', null],
    ['ASCII is reported as us-ascii', '<?xml version="1.0" encoding="ASCII"?>', 'windows-1252', false, 'us-ascii', null],
    ['a mark is kept only for UTF-8 targets', '<?xml version="1.0" encoding="latin1"?>', 'windows-1252', true, 'windows-1252', null],
    ['UTF-16 declared over bytes read as Windows-1252', '<?xml version="1.0" encoding="utf-16"?><a>é</a>', 'windows-1252', false, 'utf-8', null],
    ['UTF-16 declared over bytes read as UTF-16 BE', '<?xml version="1.0" encoding="utf-16"?>', 'utf-16be', false, 'utf-16be', null],
  ])('%s', async (_name, text, encoding, bom, expected, bytes) => {
    const ask = answering('convert');
    const saved = await xmlBytes(new FakeDocument(text, encoding, 'lf', bom), ask);
    expect(ask).not.toHaveBeenCalled();
    expect(saved?.encoding).toBe(expected);
    expect(saved?.text).toBe(text);
    if (bytes) expect(hex(saved?.bytes)).toBe(bytes);
    if (expected === 'windows-1252') expect(saved?.bytes[0]).toBe(0x3c);
  });

  test('the line-ending style is applied to every encoder', async () => {
    const saved = await xmlBytes(new FakeDocument('<?xml version="1.0" encoding="utf-16be"?>\n<a/>', 'utf-16be', 'crlf'), answering('x'));
    expect(decodeText(saved!.bytes, { xml: true }).eol).toBe('crlf');
  });

  test('a declaration beyond the first 200 characters is honoured on save', async () => {
    const text = `<?xml version="1.0"${' '.repeat(200)}encoding="ISO-8859-1"?><a>é</a>`;
    const saved = await xmlBytes(new FakeDocument(text, 'windows-1252'), answering('x'));
    expect(saved?.encoding).toBe('windows-1252');
    expect(saved?.bytes.length).toBe(text.length);
  });
});

describe('xmlBytes asking to convert', () => {
  test('an unsupported encoding quotes the label as written', async () => {
    const doc = new FakeDocument("<?xml version='1.0' encoding='Shift_JIS'?><a>日本</a>", 'shift_jis');
    const ask = answering('cancel');
    expect(await xmlBytes(doc, ask)).toBeNull();
    expect(ask.mock.calls[0][0]).toEqual({
      title: 'Save as UTF-8?',
      body: '“feed.xml” declares the Shift_JIS encoding, which Nivra can read but not write. Nivra will save it as UTF-8 and change the file’s declaration to say UTF-8, so other programs read it correctly.',
      buttons: [
        { value: 'convert', label: 'Save as UTF-8', variant: 'primary' },
        { value: 'cancel', label: 'Cancel', variant: 'plain' },
      ],
      cancelValue: 'cancel',
    });
    expect(doc.replaced).toEqual([]);
  });

  test.each([
    ['a character outside Windows-1252', 'ISO-8859-1', '<a>日</a>'],
    ['U+0081 read from byte 0x81', 'windows-1252', '<a>\u0081</a>'],
    ['a character outside ASCII', 'us-ascii', '<a>é</a>'],
  ])('%s is unrepresentable', async (_name, label, body) => {
    const ask = answering('cancel');
    await xmlBytes(new FakeDocument(`<?xml version="1.0" encoding="${label}"?>${body}`, 'windows-1252'), ask);
    expect(ask.mock.calls[0][0].body).toMatch(new RegExp(`^Some characters in “feed.xml” can’t be stored in ${label}\\. Nivra will`));
  });

  test('converting rewrites only the label, drops the mark and fixes the open text afterwards', async () => {
    const doc = new FakeDocument('<?xml version="1.0" encoding="ISO-8859-1"?>\n<a>日</a>', 'windows-1252', 'crlf', true);
    const saved = await xmlBytes(doc, answering('convert'));
    expect(saved?.encoding).toBe('utf-8');
    expect(saved?.text).toBe('<?xml version="1.0" encoding="UTF-8"?>\n<a>日</a>');
    expect(new TextDecoder().decode(saved?.bytes)).toBe('<?xml version="1.0" encoding="UTF-8"?>\r\n<a>日</a>');
    expect(saved?.bytes[0]).toBe(0x3c);
    doc.text += '\n<!-- typed during the save -->';
    saved?.afterSave?.();
    expect(doc.replaced).toEqual(['<?xml version="1.0" encoding="UTF-8"?>\n<a>日</a>\n<!-- typed during the save -->']);
  });

  test('afterSave leaves a text that already declares UTF-8 alone', async () => {
    const doc = new FakeDocument('<?xml version="1.0" encoding="EUC-KR"?><a/>', 'euc-kr');
    const saved = await xmlBytes(doc, answering('convert'));
    doc.text = saved!.text;
    saved?.afterSave?.();
    expect(doc.replaced).toEqual([]);
  });
});

function unexpectedQuestion(): Promise<string> {
  throw new Error('no question expected');
}

function asSaveSource(decoded: DecodedText, name: string): XmlSaveSource {
  return { ...decoded, name, replaceText: () => {} };
}

describe('saving an unedited XML file gives back the bytes that were read', () => {
  const xml: [string, Uint8Array][] = [
    ['UTF-8', utf8('<?xml version="1.0" encoding="UTF-8"?>\n<a>é</a>\n')],
    ['UTF-8 with BOM and CRLF', bytes(BOM, utf8('<?xml version="1.0"?>\r\n<a/>\r\n'))],
    ['UTF-16 LE', utf16('<?xml version="1.0" encoding="UTF-16"?>\r\n<a>é</a>', true)],
    ['UTF-16 BE without declaration', utf16('<a>😀</a>\n', false)],
    ['UTF-16 LE without declaration', utf16('<a/>', true)],
    ['UTF-16 BE declaring UTF-16', utf16('<?xml version="1.0" encoding="UTF-16"?>\r\n<a>é</a>', false)],
    ['UTF-16 BE declaring the other byte order', utf16('<?xml version="1.0" encoding="utf-16le"?><a/>', false)],
    ['UTF-16 BE declaring a UTF-16 alias', utf16("<?xml version='1.0' encoding='unicode'?><a/>", false)],
    ['UTF-16 LE without a mark', utf16('<?xml version="1.0" encoding="UTF-16"?><a/>', true, false)],
    ['ASCII declaring UTF-16, as .NET writes', latin1('<?xml version="1.0" encoding="utf-16"?>\r\n<a>x</a>\r\n')],
    ['UTF-8 declaring UTF-16', utf8('<?xml version="1.0" encoding="UTF-16"?>\n<a>Grüße</a>')],
    ['UTF-8 with BOM declaring UTF-16', bytes(BOM, utf8('<?xml version="1.0" encoding="utf-16"?><a>é</a>'))],
    ['Windows-1252', latin1('<?xml version="1.0" encoding="windows-1252"?>\r\n<a>\u00e9\u0080\u0093</a>')],
    ['ISO-8859-1', latin1("<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\u00ff</a>")],
    ['US-ASCII', latin1('<?xml version="1.0" encoding="us-ascii"?>\r<a/>\r')],
  ];
  test.each(xml)('%s', async (_name, input) => {
    const decoded = decodeText(input, { xml: true });
    expect(decoded.encodingChanged).toBe(false);
    const saved = await xmlBytes(asSaveSource(decoded, 'a.xml'), unexpectedQuestion);
    expect(hex(saved?.bytes)).toBe(hex(input));
  });
});
