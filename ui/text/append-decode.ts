import { isAscii } from './ascii';
import { countLineEndings, normalizeLineEndings, type LineEnding, type LineEndingCounts } from './line-endings';
import { decodeWindows1252 } from './single-byte';

/** Text a file gained at its end, decoded to join the text it already had. */
export interface AppendedText {
  /** With LF breaks, like every document text. */
  text: string;
  /** How many of the bytes the text holds; the rest begin a character still being written. */
  used: number;
  /** The gained breaks are not all in the style the document saves with. */
  otherEol: boolean;
}

/** How many bytes at the end of `bytes` begin a UTF-8 character whose last bytes are still to come. */
function unfinishedTail(bytes: Uint8Array): number {
  for (let back = 1; back <= Math.min(3, bytes.length); back++) {
    const byte = bytes[bytes.length - back];
    if ((byte & 0xc0) === 0x80) continue;
    const length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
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

function otherStyle(counts: LineEndingCounts, eol: LineEnding): boolean {
  if (eol === 'crlf') return counts.lfs + counts.crs > 0;
  if (eol === 'cr') return counts.lfs + counts.pairs > 0;
  return counts.pairs + counts.crs > 0;
}

/**
 * Decodes the bytes a file gained, read in the encoding it was opened with. A character cut
 * by the end of the bytes is left for the next time; an LF right after a CR that ended the
 * earlier bytes (`afterCr`) was already taken as that CR's break. Null when the bytes can't
 * simply be added: an encoding whose bytes this does not follow, or bytes that are not the
 * encoding's (reading the whole file again decides what it is then).
 */
export function decodeAppended(bytes: Uint8Array, encoding: string, eol: LineEnding, afterCr: boolean): AppendedText | null {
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
  if (afterCr && raw.startsWith('\n')) raw = raw.slice(1);
  const counts: LineEndingCounts = { pairs: 0, lfs: 0, crs: 0 };
  countLineEndings(raw, counts);
  return { text: normalizeLineEndings(raw), used, otherEol: otherStyle(counts, eol) };
}
