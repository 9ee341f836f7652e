import { isAscii } from './ascii';
import { unfinishedTail } from './decode';
import { countLineEndings, normalizeLineEndings, type LineEndingCounts } from './line-endings';
import { decodeWindows1252 } from './single-byte';

/** Text a file gained at its end, decoded to join the text it already had. */
export interface AppendedText {
  /** With LF breaks, like every document text. */
  text: string;
  /** How many of the bytes the text holds; the rest begin a character still being written. */
  used: number;
  /**
   * What the gained bytes add to the counts of breaks of the bytes before them. An LF that
   * completes a CR ending those bytes turns that lone CR into a pair (`crs` -1, `pairs` +1),
   * so the sum is what counting all the bytes at once gives.
   */
  counts: LineEndingCounts;
}

let utf8: TextDecoder | null = null;
let latin1: TextDecoder | null = null;

/** Decodes UTF-8 that must be valid; a mark here is a character inside the text, not a file's mark. */
function decodeUtf8(bytes: Uint8Array): string | null {
  if (isAscii(bytes)) {
    latin1 ??= new TextDecoder('latin1');
    return latin1.decode(bytes);
  }
  utf8 ??= new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  try {
    return utf8.decode(bytes);
  } catch {
    return null;
  }
}

/**
 * Decodes the bytes a file gained, read in the encoding it was opened with. A character cut
 * by the end of the bytes is left for the next time; an LF right after a CR that ended the
 * earlier bytes (`afterCr`) was already taken as that CR's break. Null when the bytes can't
 * simply be added: an encoding whose bytes this does not follow, or bytes that are not the
 * encoding's (reading the whole file again decides what it is then).
 */
export function decodeAppended(bytes: Uint8Array, encoding: string, afterCr: boolean): AppendedText | null {
  let used = bytes.length;
  let raw: string | null;
  if (encoding === 'utf-8') {
    used -= unfinishedTail(bytes);
    raw = decodeUtf8(bytes.subarray(0, used));
  } else if (encoding === 'windows-1252') {
    raw = decodeWindows1252(bytes);
  } else {
    return null;
  }
  if (raw === null) return null;
  const counts: LineEndingCounts = { pairs: 0, lfs: 0, crs: 0 };
  if (afterCr && raw.startsWith('\n')) {
    raw = raw.slice(1);
    counts.crs--;
    counts.pairs++;
  }
  countLineEndings(raw, counts);
  return { text: normalizeLineEndings(raw), used, counts };
}
