/**
 * Texts at least this long show a first part while the whole is converted. A fresh worker
 * converts and answers about 10,000 characters in 40 ms: below this length the whole comes
 * at most a few frames after a first part would, which then costs a placement of its own.
 */
export const FIRST_PART_FROM = 40_000;

/** The first part holds at least this many characters, a few screens of text... */
export const FIRST_PART_MIN = 12_000;
/** ...and at most this many; without a safe boundary before, there is no first part. */
export const FIRST_PART_MAX = 120_000;

const frontMatterOpening = /^---[ \t]*$/;
const frontMatterClosing = /^(---|\.\.\.)[ \t]*$/;
const fenceLine = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const htmlBlocks: [start: RegExp, end: RegExp][] = [
  [/^ {0,3}<(script|pre|style|textarea)(?=(\s|>|$))/i, /<\/(script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];
const mathOpening = /^[ \t]*\$\$/;
export const blank = /^[ \t]*$/;
// A heading, or a paragraph's first letter: neither continues a list, a quote or a table.
export const safeStart = /^(#{1,6}([ \t]|$)|\p{L})/u;
const usedLabel = /\[((?:[^[\]\\]|\\.){1,999})\]/g;
const definitionLabel = /^[ \t>]*(?:(?:[-+*]|\d{1,9}[.)])[ \t]+[ \t>]*)*\[((?:[^[\]\\]|\\.){1,999})\]:/gm;

/**
 * What the lines seen so far leave open: constructs that run past a blank line until their
 * own end marker (front matter, fenced code, the HTML blocks that end with a marker, display
 * math). Outside them, a blank line followed by a heading or a letter at the margin closes
 * every list, quote, table and paragraph.
 */
export class OpenBlocks {
  #frontMatter = false;
  #fence: { marker: string; length: number } | null = null;
  #htmlEnd: RegExp | null = null;
  #math = false;
  readonly #mathBlocks: boolean;

  /** `mathBlocks`: whether "$$" opens display math, as it does once math is rendered. */
  constructor(mathBlocks = true) {
    this.#mathBlocks = mathBlocks;
  }

  get any(): boolean {
    return this.#frontMatter || this.#fence !== null || this.#htmlEnd !== null || this.#math;
  }

  read(line: string, index: number): void {
    if (this.#frontMatter) {
      this.#frontMatter = !frontMatterClosing.test(line);
      return;
    }
    if (this.#fence) {
      const fence = fenceLine.exec(line);
      const { marker, length } = this.#fence;
      if (fence && fence[1][0] === marker && fence[1].length >= length && blank.test(fence[2])) this.#fence = null;
      return;
    }
    if (this.#htmlEnd) {
      if (this.#htmlEnd.test(line)) this.#htmlEnd = null;
      return;
    }
    if (this.#math) {
      this.#math = !line.includes('$$');
      return;
    }
    if (index === 0 && frontMatterOpening.test(line)) {
      this.#frontMatter = true;
      return;
    }
    const fence = fenceLine.exec(line);
    if (fence && !(fence[1][0] === '`' && fence[2].includes('`'))) {
      this.#fence = { marker: fence[1][0], length: fence[1].length };
      return;
    }
    for (const [start, end] of htmlBlocks) {
      if (start.test(line)) {
        if (!end.test(line)) this.#htmlEnd = end;
        return;
      }
    }
    if (this.#mathBlocks && mathOpening.test(line)) {
      const rest = line.slice(line.indexOf('$$') + 2);
      const closings = rest.split('$$').length - 1;
      // One "$$" closing the first line makes a one-line block; more make inline math.
      this.#math = closings === 0 || (closings === 1 && !rest.endsWith('$$'));
    }
  }
}

function normalizedLabel(label: string): string {
  return label.trim().replace(/\s+/g, ' ').toLowerCase().toUpperCase();
}

/**
 * Whether a reference or footnote that the first `end` characters use may be defined after
 * them: the first part alone would show it as plain text. Looks for anything shaped like a
 * definition, so it errs on the side of a conflict.
 */
function definedLater(text: string, end: number): boolean {
  const used = new Set<string>();
  for (const [, label] of text.slice(0, end).matchAll(usedLabel)) used.add(normalizedLabel(label));
  if (used.size === 0) return false;
  definitionLabel.lastIndex = end;
  for (let match = definitionLabel.exec(text); match; match = definitionLabel.exec(text)) {
    if (used.has(normalizedLabel(match[1]))) return true;
  }
  return false;
}

/**
 * Where a first part of a long text may end so that it converts to exactly the leading
 * blocks of the whole: at the start of a line, at least `min` characters in, that follows a
 * blank line outside fences, HTML blocks, math and front matter, and begins a heading or a
 * paragraph. Null when there is no such line before `max`, or when the part uses a
 * reference or footnote that may be defined further on.
 */
export function firstPartEnd(text: string, min = FIRST_PART_MIN, max = FIRST_PART_MAX): number | null {
  const open = new OpenBlocks();
  let previousBlank = false;
  for (let start = 0, index = 0; start < text.length && start <= max; index++) {
    const newline = text.indexOf('\n', start);
    const end = newline < 0 ? text.length : newline;
    const line = text.slice(start, end);
    if (start >= min && previousBlank && !open.any && safeStart.test(line)) {
      return definedLater(text, start) ? null : start;
    }
    open.read(line, index);
    previousBlank = blank.test(line);
    start = end + 1;
  }
  return null;
}
