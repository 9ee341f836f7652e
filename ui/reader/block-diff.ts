import { shiftLineMarks } from '../render/html-blocks';

/** A block kept on screen whose line marks may have moved. */
export interface KeptBlock {
  html: string;
  shift: number;
}

/** How a new HTML text differs from the blocks on screen. */
export interface BlockDiff<Piece> {
  /** Blocks kept unchanged at the start. */
  head: number;
  /** The blocks kept at the end, in order: their HTML in the new text and how far their line marks moved. */
  tail: KeptBlock[];
  /** The new blocks between the kept ones. */
  middle: Piece[];
}

function endsAt(html: string, piece: string, end: number, floor: number): boolean {
  return end - piece.length >= floor && html.endsWith(piece, end);
}

/**
 * Compares a new HTML text with the blocks shown. Blocks are kept from the start while the
 * text begins with them, and from the end while it ends with them as they are or with their
 * line marks moved by `lineShift` (the change in the document's line count), so an edit
 * that adds lines keeps the blocks after it. Whatever lies between is cut into new blocks.
 * Kept blocks are compared as whole HTML texts, so anything whose output depends on another
 * part of the document (footnote numbers, reference links, ids made unique) is replaced
 * whenever its HTML changes. `cut` makes the new blocks of the text between two offsets.
 */
export function diffBlocks<Piece>(
  shown: readonly string[],
  html: string,
  lineShift: number,
  cut: (from: number, to: number) => Piece[],
): BlockDiff<Piece> {
  let start = 0;
  let head = 0;
  while (head < shown.length && html.startsWith(shown[head], start)) {
    start += shown[head].length;
    head += 1;
  }
  let end = html.length;
  const tail: KeptBlock[] = [];
  // A piece kept at the end must start with an element: loose text could match the tail of
  // a longer block's text.
  for (let index = shown.length - 1; index >= head && shown[index].startsWith('<'); index--) {
    const piece = shown[index];
    let kept = endsAt(html, piece, end, start) ? piece : null;
    let shift = 0;
    if (kept === null && lineShift !== 0) {
      const moved = shiftLineMarks(piece, lineShift);
      if (moved !== piece && endsAt(html, moved, end, start)) {
        kept = moved;
        shift = lineShift;
      }
    }
    if (kept === null) break;
    end -= kept.length;
    tail.push({ html: kept, shift });
  }
  tail.reverse();
  return { head, tail, middle: cut(start, end) };
}
