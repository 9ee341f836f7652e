import { isAscii } from './ascii';
import { detectLineEndings, normalizeLineEndings, type LineEnding } from './line-endings';
import { decodeWindows1252 } from './single-byte';
import { findDeclaredEncoding } from './xml-declaration';

/** What decoding a file yields: its text with LF breaks and the facts needed to write it back. */
export interface DecodedText {
  text: string;
  eol: LineEnding;
  mixedEol: boolean;
  /** The file began with a UTF-8 mark and was read as UTF-8. */
  bom: boolean;
  /** Canonical lower-case encoding name of the Encoding Standard. */
  encoding: string;
  /** A save will not keep the encoding the file was read in. */
  encodingChanged: boolean;
}

export interface DecodeOptions {
  xml?: boolean;
}

/** The encodings a save can write back. */
const WRITABLE_ENCODINGS: readonly string[] = ['utf-8', 'utf-16le', 'utf-16be', 'windows-1252'];

/** Only the head of an XML file is searched for a declaration, so a huge file costs nothing extra. */
const DECLARATION_WINDOW = 200;

function startsWith(bytes: Uint8Array, ...prefix: number[]): boolean {
  return prefix.every((byte, i) => bytes[i] === byte);
}

function declaredDecoder(bytes: Uint8Array): TextDecoder | null {
  const head = String.fromCharCode(...bytes.subarray(0, DECLARATION_WINDOW));
  const declared = findDeclaredEncoding(head, startsWith(bytes, 0xef, 0xbb, 0xbf) ? 3 : 0);
  if (!declared || /^utf-?8$/i.test(declared.label)) return null;
  try {
    return new TextDecoder(declared.label);
  } catch {
    return null;
  }
}

let ascii: TextDecoder | null = null;

function asciiDecoder(): TextDecoder {
  ascii ??= new TextDecoder('latin1');
  return ascii;
}

function decodeWith(decoder: TextDecoder, bytes: Uint8Array): string {
  return decoder.encoding === 'windows-1252' ? decodeWindows1252(bytes) : decoder.decode(bytes);
}

function decodeContent(bytes: Uint8Array, xml: boolean): Omit<DecodedText, 'eol' | 'mixedEol'> {
  const utf16le = startsWith(bytes, 0xff, 0xfe);
  const utf16be = startsWith(bytes, 0xfe, 0xff);
  if (xml && !utf16le && !utf16be) {
    const decoder = declaredDecoder(bytes);
    if (decoder) {
      const encoding = decoder.encoding;
      return {
        text: decodeWith(decoder, bytes),
        // A label such as "unicode-1-1-utf-8" still reads UTF-8, whose mark must survive a save.
        bom: encoding === 'utf-8' && startsWith(bytes, 0xef, 0xbb, 0xbf),
        encoding,
        encodingChanged: !WRITABLE_ENCODINGS.includes(encoding),
      };
    }
  }
  if (utf16le || utf16be) {
    const encoding = utf16le ? 'utf-16le' : 'utf-16be';
    return { text: new TextDecoder(encoding).decode(bytes), bom: false, encoding, encodingChanged: !xml };
  }
  // ASCII reads the same in every encoding tried below; the single-byte decoder is many times
  // faster than the checking UTF-8 one and gives the engine's compact one-byte strings.
  if (isAscii(bytes)) return { text: asciiDecoder().decode(bytes), bom: false, encoding: 'utf-8', encodingChanged: false };
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return { text, bom: startsWith(bytes, 0xef, 0xbb, 0xbf), encoding: 'utf-8', encodingChanged: false };
  } catch {
    return { text: decodeWindows1252(bytes), bom: false, encoding: 'windows-1252', encodingChanged: true };
  }
}

/** Turns a file's bytes into document text. Never fails: bytes that are not UTF-8 are read as Windows-1252. */
export function decodeText(input: Uint8Array | ArrayBuffer, options: DecodeOptions = {}): DecodedText {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  const content = decodeContent(bytes, options.xml ?? false);
  const { eol, mixedEol } = detectLineEndings(content.text);
  return { ...content, text: normalizeLineEndings(content.text), eol, mixedEol };
}
