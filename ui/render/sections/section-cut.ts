import { blank, OpenBlocks, safeStart } from '../first-part';

/** A section is cut at the first safe boundary this many characters or more after its start. */
export const SECTION_CHARS = 2_000;

/**
 * Where `text` may be cut into sections that convert apart as they do in the whole: at the
 * start of a line that follows a blank line outside fences, HTML blocks, math and front
 * matter, and begins a heading or a paragraph, so that no list, quote, table, paragraph or
 * lazy continuation runs across it. Scans from `from`, a boundary (or 0) on line `line`,
 * and answers the boundaries after it, each at least `size` characters after the one
 * before, until `stop` says a boundary is where the old cut had one and may end the scan.
 * `math` says whether "$$" opens display math.
 */
export function sectionCuts(
  text: string,
  from = 0,
  line = 0,
  size = SECTION_CHARS,
  stop: (at: number) => boolean = () => false,
  math = true,
): { cuts: number[]; stopped: boolean } {
  const open = new OpenBlocks(math);
  const cuts: number[] = [];
  let last = from;
  let previousBlank = false;
  for (let start = from, index = line; start < text.length; index++) {
    const newline = text.indexOf('\n', start);
    const end = newline < 0 ? text.length : newline;
    const content = text.slice(start, end);
    if (start > from && previousBlank && !open.any && safeStart.test(content)) {
      if (stop(start)) return { cuts, stopped: true };
      if (start - last >= size) {
        cuts.push(start);
        last = start;
      }
    }
    open.read(content, index);
    previousBlank = blank.test(content);
    start = end + 1;
  }
  return { cuts, stopped: false };
}
