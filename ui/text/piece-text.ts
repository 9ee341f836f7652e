/**
 * What the large-text view reads of a text: its length, slices, and where a line break is. A
 * plain string is one; so is `PieceText`.
 */
export interface TextSlices {
  readonly length: number;
  slice(from: number, to: number): string;
  /** Where the code unit `char` is first found at or after `from`, or -1. */
  indexOf(char: string, from: number): number;
}

/**
 * Pieces shorter than this are joined with the piece appended after them: the pieces stay few,
 * and each join copies only a short piece, never the text read first.
 */
const SHORT_PIECE = 16 * 1024;

/**
 * A text held as the pieces it was read in: the text read first and what a growing file added.
 * Adding to a long JavaScript string makes the engine copy all of it the next time its
 * characters are read; pieces are only ever sliced, and joined when the whole text is asked for.
 * Immutable: `append` answers a new text that shares the unchanged pieces.
 */
export class PieceText implements TextSlices {
  readonly #pieces: readonly string[];
  /** Where each piece starts in the text. */
  readonly #starts: readonly number[];
  readonly length: number;
  #whole: string | null = null;

  constructor(pieces: readonly string[]) {
    const kept = pieces.filter((piece) => piece.length > 0);
    this.#pieces = kept.length > 0 ? kept : [''];
    const starts: number[] = [];
    let length = 0;
    for (const piece of this.#pieces) {
      starts.push(length);
      length += piece.length;
    }
    this.#starts = starts;
    this.length = length;
    if (this.#pieces.length === 1) this.#whole = this.#pieces[0];
  }

  /** The text with `added` at its end. */
  append(added: string): PieceText {
    if (added.length === 0) return this;
    const pieces = this.#pieces.slice();
    const last = pieces.length - 1;
    if (last > 0 && pieces[last].length < SHORT_PIECE) pieces[last] += added;
    else pieces.push(added);
    return new PieceText(pieces);
  }

  /** How many pieces the text is held in. */
  get pieceCount(): number {
    return this.#pieces.length;
  }

  /** The whole text as one string, joined on the first call. */
  toString(): string {
    this.#whole ??= this.#pieces.join('');
    return this.#whole;
  }

  slice(from: number, to: number): string {
    const start = Math.max(0, Math.min(from, this.length));
    const end = Math.max(start, Math.min(to, this.length));
    if (this.#whole !== null) return this.#whole.slice(start, end);
    let index = this.#pieceAt(start);
    const first = start - this.#starts[index];
    const piece = this.#pieces[index];
    if (first + (end - start) <= piece.length) return piece.slice(first, first + end - start);
    const parts = [piece.slice(first)];
    for (index++; index < this.#pieces.length && this.#starts[index] < end; index++) {
      parts.push(this.#pieces[index].slice(0, end - this.#starts[index]));
    }
    return parts.join('');
  }

  indexOf(char: string, from: number): number {
    const start = Math.max(0, from);
    if (start >= this.length) return -1;
    if (this.#whole !== null) return this.#whole.indexOf(char, start);
    for (let index = this.#pieceAt(start); index < this.#pieces.length; index++) {
      const offset = this.#starts[index];
      const found = this.#pieces[index].indexOf(char, Math.max(0, start - offset));
      if (found >= 0) return offset + found;
    }
    return -1;
  }

  /** The piece holding `offset`, which is within the text. */
  #pieceAt(offset: number): number {
    const starts = this.#starts;
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >>> 1;
      if (starts[mid] <= offset) low = mid;
      else high = mid - 1;
    }
    return low;
  }
}
