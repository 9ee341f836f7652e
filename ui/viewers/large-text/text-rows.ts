import type { TextSlices } from '../../text/piece-text';

/** Code units per display row; longer lines continue on further rows. */
export const ROW_CHARS = 120;

/** Display rows of a text: where each starts and which zero-based line it belongs to. */
export interface TextRows {
  starts: Uint32Array;
  lines: Uint32Array;
  count: number;
}

/** Lines cut between checks of whether a slice may go on. */
const LINES_PER_CHECK = 512;

/**
 * Cuts every line into rows of `ROW_CHARS` code units in one pass over the text, a slice at a
 * time, so a huge text can be cut between other work on the page's thread.
 */
export class TextRowBuilder {
  readonly #text: TextSlices;
  #starts: Uint32Array;
  #lines: Uint32Array;
  #count = 0;
  #line = 0;
  #lineStart = 0;
  #done = false;

  /**
   * `from`: a finished builder of a text that `text` begins with in whole. Its rows and arrays
   * are taken over, so only the added end is cut; `from` must not be used again.
   */
  constructor(text: TextSlices, from?: TextRowBuilder) {
    this.#text = text;
    if (from && from.#done) {
      // Only the old last line is cut again: the text may have gone on with it.
      this.#starts = from.#starts;
      this.#lines = from.#lines;
      this.#line = from.#line;
      this.#lineStart = from.#lineStart;
      this.#count = firstRowOfLine(from.rows(), from.#line);
      return;
    }
    // Sized for typical lines; a text of short lines widens the arrays a few times.
    const capacity = Math.max(16, Math.ceil(text.length / 64));
    this.#starts = new Uint32Array(capacity);
    this.#lines = new Uint32Array(capacity);
  }

  get done(): boolean {
    return this.#done;
  }

  /** Cuts lines until the text ends or `goOn` answers false; it is asked every few hundred lines. */
  advance(goOn: () => boolean): void {
    const text = this.#text;
    const length = text.length;
    let starts = this.#starts;
    let lines = this.#lines;
    let count = this.#count;
    let line = this.#line;
    let lineStart = this.#lineStart;
    let budget = LINES_PER_CHECK;
    while (!this.#done) {
      if (--budget === 0) {
        if (!goOn()) break;
        budget = LINES_PER_CHECK;
      }
      const found = text.indexOf('\n', lineStart);
      const lineEnd = found < 0 ? length : found;
      const needed = count + Math.max(1, Math.ceil((lineEnd - lineStart) / ROW_CHARS));
      if (needed > starts.length) {
        const capacity = Math.max(starts.length * 2, needed);
        const wideStarts = new Uint32Array(capacity);
        const wideLines = new Uint32Array(capacity);
        wideStarts.set(starts);
        wideLines.set(lines);
        starts = wideStarts;
        lines = wideLines;
      }
      let at = lineStart;
      do {
        starts[count] = at;
        lines[count] = line;
        count++;
        at += ROW_CHARS;
      } while (at < lineEnd);
      if (found < 0) this.#done = true;
      else {
        line++;
        lineStart = found + 1;
      }
    }
    this.#starts = starts;
    this.#lines = lines;
    this.#count = count;
    this.#line = line;
    this.#lineStart = lineStart;
  }

  /** The rows cut so far, as views of the builder's arrays. */
  rows(): TextRows {
    return { starts: this.#starts.subarray(0, this.#count), lines: this.#lines.subarray(0, this.#count), count: this.#count };
  }
}

export function buildTextRows(text: string): TextRows {
  const builder = new TextRowBuilder(text);
  builder.advance(() => true);
  return builder.rows();
}

/** Where a row's text ends: the next row of its line, or the line's end. */
export function rowEnd(text: TextSlices, rows: TextRows, row: number): number {
  if (row + 1 < rows.count && rows.lines[row + 1] === rows.lines[row]) return rows.starts[row + 1];
  const lf = text.indexOf('\n', rows.starts[row]);
  return lf < 0 ? text.length : lf;
}

/** The first row whose line is at least `line`. */
export function firstRowOfLine(rows: TextRows, line: number): number {
  let low = 0;
  let high = rows.count;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (rows.lines[mid] < line) low = mid + 1;
    else high = mid;
  }
  return Math.min(low, Math.max(0, rows.count - 1));
}

/**
 * A row cut around the marked span (one character unless `markEnd` says otherwise), or null
 * when no part of the mark is on this row. A mark where there is no character on the row
 * (the row's end) is shown as a space.
 */
export function markedParts(text: TextSlices, start: number, end: number, mark: number, markEnd = mark + 1): [string, string, string] | null {
  const onRow = start === end ? mark === start : mark < end && markEnd > start;
  if (mark < 0 || !onRow) return null;
  const from = Math.max(start, mark);
  const to = Math.max(from, Math.min(end, markEnd));
  const characters = text.slice(from, to);
  const marked = characters !== '' ? characters : ' ';
  return [text.slice(start, from), marked, text.slice(to, end)];
}

/** Beyond these the source editor gets slow, so the viewers show the large-text view instead. */
export const LARGE_TEXT_CHARS = 1_000_000;
export const LONG_LINE_CHARS = 20_000;

/** Whether a text is too long, or has a line too long, for the source editor. */
export function needsLargeTextView(text: string): boolean {
  if (text.length > LARGE_TEXT_CHARS) return true;
  let lineStart = 0;
  for (;;) {
    const lf = text.indexOf('\n', lineStart);
    const lineEnd = lf < 0 ? text.length : lf;
    if (lineEnd - lineStart > LONG_LINE_CHARS) return true;
    if (lf < 0) return false;
    lineStart = lf + 1;
  }
}
