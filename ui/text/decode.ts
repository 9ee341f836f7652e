import { isAscii } from './ascii';
import { nextTask, sliceDeadline } from '../tasks/slices';
import { countLineEndings, lineEndingStyle, normalizeLineEndings, type LineEnding, type LineEndingCounts } from './line-endings';
import { decodeWindows1252 } from './single-byte';
import { rememberUtf8Length, utf8Length } from './utf8-length';
import { findDeclaredEncoding, namesUtf16 } from './xml-declaration';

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
  /**
   * How many of the bytes the text was decoded from. The others, at most three, begin a
   * UTF-8 character whose last bytes the file's writer has not written yet.
   */
  used: number;
  /** The breaks as the bytes have them; a CR at the very end counts as a lone one. */
  counts: LineEndingCounts;
  /**
   * The bytes are ASCII but for a last character cut short, so nothing tells whether that
   * byte is Windows-1252 or the start of a UTF-8 character still being written. They are
   * read as Windows-1252, which keeps every byte, and the next change is read whole.
   */
  provisional: boolean;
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
  // A declaration read one byte per character can't sit in UTF-16 bytes: a UTF-16 label there
  // is what the writing tool meant, not what it wrote (.NET writes encoding="utf-16" over
  // UTF-8), so the bytes decide as if nothing were declared.
  if (!declared || /^utf-?8$/i.test(declared.label) || namesUtf16(declared.label)) return null;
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

/** A file whose encoding its first bytes settle: a UTF-16 mark, or an XML declaration naming one. */
interface FixedEncoding {
  decoder: TextDecoder;
  facts: Pick<DecodedText, 'bom' | 'encoding' | 'encodingChanged'>;
}

function fixedEncoding(bytes: Uint8Array, xml: boolean): FixedEncoding | null {
  const utf16le = startsWith(bytes, 0xff, 0xfe);
  const utf16be = startsWith(bytes, 0xfe, 0xff);
  if (xml && !utf16le && !utf16be) {
    const decoder = declaredDecoder(bytes);
    if (decoder) {
      const encoding = decoder.encoding;
      // A label such as "unicode-1-1-utf-8" still reads UTF-8, whose mark must survive a save.
      const bom = encoding === 'utf-8' && startsWith(bytes, 0xef, 0xbb, 0xbf);
      return { decoder, facts: { bom, encoding, encodingChanged: !WRITABLE_ENCODINGS.includes(encoding) } };
    }
  }
  if (!utf16le && !utf16be) return null;
  const encoding = utf16le ? 'utf-16le' : 'utf-16be';
  return { decoder: new TextDecoder(encoding), facts: { bom: false, encoding, encodingChanged: !xml } };
}

const UTF8_FACTS = { encoding: 'utf-8', encodingChanged: false } as const;
const WINDOWS_1252_FACTS = { bom: false, encoding: 'windows-1252', encodingChanged: true } as const;

/**
 * How many bytes at the end of `bytes` begin a UTF-8 character whose last bytes are still to
 * come: a file read while its writer is in the middle of a character.
 */
export function unfinishedTail(bytes: Uint8Array): number {
  for (let back = 1; back <= Math.min(3, bytes.length); back++) {
    const byte = bytes[bytes.length - back];
    if (isContinuation(byte)) continue;
    const length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

/**
 * How many bytes at the end are held back as a character still being written: only where
 * the bytes before them show UTF-8 of more than ASCII. A finished Windows-1252 file may end
 * in a byte that looks like the start of a UTF-8 character, and must not lose it.
 */
function heldTail(bytes: Uint8Array): number {
  return isProvisional(bytes) ? 0 : unfinishedTail(bytes);
}

/** Bytes that are ASCII but for a cut character at their end (see `DecodedText.provisional`). */
function isProvisional(bytes: Uint8Array): boolean {
  const tail = unfinishedTail(bytes);
  return tail > 0 && isAscii(bytes.subarray(0, bytes.length - tail));
}

type DecodedContent = Pick<DecodedText, 'text' | 'bom' | 'encoding' | 'encodingChanged' | 'used' | 'provisional'>;

function decodeContent(bytes: Uint8Array, xml: boolean): DecodedContent {
  const fixed = fixedEncoding(bytes, xml);
  if (fixed) return { text: decodeWith(fixed.decoder, bytes), ...fixed.facts, used: bytes.length, provisional: false };
  // ASCII reads the same in every encoding tried below; the single-byte decoder is many times
  // faster than the checking UTF-8 one and gives the engine's compact one-byte strings.
  if (isAscii(bytes)) {
    return { text: asciiDecoder().decode(bytes), bom: false, ...UTF8_FACTS, used: bytes.length, provisional: false };
  }
  // A character cut by the end of UTF-8 bytes is the writer's, still being written: it says
  // nothing against UTF-8, and is left for the next read.
  const whole = bytes.subarray(0, bytes.length - heldTail(bytes));
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(whole);
    return { text, bom: startsWith(whole, 0xef, 0xbb, 0xbf), ...UTF8_FACTS, used: whole.length, provisional: false };
  } catch {
    const provisional = isProvisional(bytes);
    return { text: decodeWindows1252(bytes), ...WINDOWS_1252_FACTS, used: bytes.length, provisional };
  }
}

/**
 * Turns a file's bytes into document text. Never fails: bytes that are not UTF-8 are read as
 * Windows-1252, except for a character cut by the end of the bytes (see `used`).
 */
export function decodeText(input: Uint8Array | ArrayBuffer, options: DecodeOptions = {}): DecodedText {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  const content = decodeContent(bytes, options.xml ?? false);
  const counts: LineEndingCounts = { pairs: 0, lfs: 0, crs: 0 };
  countLineEndings(content.text, counts);
  return { ...content, text: normalizeLineEndings(content.text), ...lineEndingStyle(counts), counts };
}

/** Bytes decoded in one step of `decodeTextInSlices`: about a millisecond's work. */
const SLICE_BYTES = 1 << 20;

/**
 * Pieces of decoded text, counted and normalized one by one, joined at the end. The joined
 * text's UTF-8 length is remembered for whoever asks next: it is known from the bytes of a
 * UTF-8 file, and measured piece by piece for another encoding.
 */
class PieceJoiner {
  readonly #pieces: string[] = [];
  readonly #counts: LineEndingCounts = { pairs: 0, lfs: 0, crs: 0 };
  /** A CR ending the last piece waits for the next, which may begin with its LF. */
  #heldCr = false;
  /** Null for UTF-8, whose length follows from the bytes. */
  #measured: number | null;

  constructor(utf8: boolean) {
    this.#measured = utf8 ? null : 0;
  }

  add(piece: string): void {
    let text = this.#heldCr ? `\r${piece}` : piece;
    this.#heldCr = text.endsWith('\r');
    if (this.#heldCr) text = text.slice(0, -1);
    countLineEndings(text, this.#counts);
    const normalized = normalizeLineEndings(text);
    if (this.#measured !== null) this.#measured += utf8Length(normalized);
    this.#pieces.push(normalized);
  }

  /** `utf8Bytes`: the UTF-8 bytes the text was decoded from, for a UTF-8 file. */
  finish(utf8Bytes = 0): Pick<DecodedText, 'text' | 'eol' | 'mixedEol' | 'counts'> {
    if (this.#heldCr) {
      this.#counts.crs++;
      if (this.#measured !== null) this.#measured++;
      this.#pieces.push('\n');
    }
    const text = this.#pieces.join('');
    // Each CR LF pair became one byte shorter; a lone CR became an LF of the same length.
    rememberUtf8Length(text, this.#measured ?? utf8Bytes - this.#counts.pairs);
    return { text, ...lineEndingStyle(this.#counts), counts: { ...this.#counts } };
  }
}

function isContinuation(byte: number): boolean {
  return (byte & 0xc0) === 0x80;
}

/** Where the slice from `start` ends: moved past a character's continuation bytes, so each slice is whole UTF-8. */
function utf8SliceEnd(bytes: Uint8Array, start: number, sliceBytes: number): number {
  let end = Math.min(bytes.length, start + sliceBytes);
  for (let step = 0; step < 3 && end < bytes.length && isContinuation(bytes[end]); step++) end++;
  return end;
}

/** Decodes the slices `decode` is handed, giving the thread back after each slice of time. */
async function decodeSlices(
  bytes: Uint8Array,
  from: number,
  sliceEnd: (start: number) => number,
  decode: (slice: Uint8Array) => string,
  joiner: PieceJoiner,
  pause: () => Promise<void>,
): Promise<void> {
  let more = sliceDeadline();
  for (let start = from; start < bytes.length;) {
    const end = sliceEnd(start);
    joiner.add(decode(bytes.subarray(start, end)));
    start = end;
    if (!more()) {
      await pause();
      more = sliceDeadline();
    }
  }
}

/**
 * `decodeText` for large files: the same text and facts, decoded a slice at a time with the
 * thread given back between slices, where one call would hold it for a second per hundred
 * megabytes. Slices of UTF-8 end on whole characters and ASCII ones take the fast decoder.
 */
export async function decodeTextInSlices(
  input: Uint8Array | ArrayBuffer,
  options: DecodeOptions = {},
  pause: () => Promise<void> = nextTask,
  sliceBytes = SLICE_BYTES,
): Promise<DecodedText> {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  const anywhere = (start: number) => Math.min(bytes.length, start + sliceBytes);
  const fixed = fixedEncoding(bytes, options.xml ?? false);
  if (fixed) {
    const joiner = new PieceJoiner(false);
    const { decoder } = fixed;
    const decode = decoder.encoding === 'windows-1252' ? decodeWindows1252 : (slice: Uint8Array) => decoder.decode(slice, { stream: true });
    await decodeSlices(bytes, 0, anywhere, decode, joiner, pause);
    joiner.add(decoder.encoding === 'windows-1252' ? '' : decoder.decode());
    return { ...joiner.finish(), ...fixed.facts, used: bytes.length, provisional: false };
  }
  const whole = bytes.subarray(0, bytes.length - heldTail(bytes));
  const bom = startsWith(whole, 0xef, 0xbb, 0xbf);
  // The mark is skipped here, so a U+FEFF that begins a later slice stays in the text.
  const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  try {
    const joiner = new PieceJoiner(true);
    const decode = (slice: Uint8Array) => (isAscii(slice) ? asciiDecoder().decode(slice) : utf8.decode(slice));
    await decodeSlices(whole, bom ? 3 : 0, (start) => utf8SliceEnd(whole, start, sliceBytes), decode, joiner, pause);
    return { ...joiner.finish(whole.length - (bom ? 3 : 0)), bom, ...UTF8_FACTS, used: whole.length, provisional: false };
  } catch {
    const joiner = new PieceJoiner(false);
    await decodeSlices(bytes, 0, anywhere, decodeWindows1252, joiner, pause);
    const provisional = isProvisional(bytes);
    return { ...joiner.finish(), ...WINDOWS_1252_FACTS, used: bytes.length, provisional };
  }
}
