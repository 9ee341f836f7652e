/** A source line and the offset, from the top of the scrolled content, where its element starts. */
export interface LinePoint {
  line: number;
  offset: number;
}

/** A marked element as measured: its source line (NaN when unreadable) and offset, null when not laid out. */
export interface MeasuredMark {
  line: number;
  offset: number | null;
}

/**
 * Keeps the marks that increase in both line and offset, in document order. Marks out of
 * step (floated or absolutely placed content, nested blocks starting on the same line) are
 * dropped, so both lookups below can interpolate between neighbours.
 */
export function buildLineMap(marks: Iterable<MeasuredMark>): LinePoint[] {
  const map: LinePoint[] = [];
  for (const { line, offset } of marks) {
    if (!Number.isFinite(line) || offset === null) continue;
    const last = map.at(-1);
    if (last && (offset < last.offset || line <= last.line)) continue;
    map.push({ line, offset });
  }
  return map;
}

// The last index whose point passes `test` (the first when none does); the map is sorted for both tests.
function lastIndexAtMost(map: readonly LinePoint[], test: (point: LinePoint) => boolean): number {
  let low = 0;
  let high = map.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (test(map[middle])) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** The fractional source line at a content offset. */
export function lineAtOffset(map: readonly LinePoint[], y: number): number {
  if (map.length === 0) return 0;
  const first = map[0];
  if (y < first.offset) return (first.line * y) / Math.max(1, first.offset);
  const index = lastIndexAtMost(map, (point) => point.offset <= y);
  const here = map[index];
  const next = map[index + 1];
  if (!next) return here.line;
  const span = next.offset - here.offset;
  const fraction = span > 0 ? Math.min(1, (y - here.offset) / span) : 0;
  return here.line + fraction * (next.line - here.line);
}

/** The content offset of a fractional source line. */
export function offsetOfLine(map: readonly LinePoint[], line: number): number {
  if (map.length === 0) return 0;
  const index = lastIndexAtMost(map, (point) => point.line <= line);
  const here = map[index];
  const next = map[index + 1];
  if (line <= here.line || !next) return here.offset;
  return here.offset + ((line - here.line) / (next.line - here.line)) * (next.offset - here.offset);
}

/** Measures the elements of `article` that carry a source line, relative to the scrolled content of `scroller`. */
export function measureMarks(scroller: HTMLElement, article: HTMLElement): MeasuredMark[] {
  const origin = scroller.getBoundingClientRect().top - scroller.scrollTop;
  return [...article.querySelectorAll<HTMLElement>('[data-line]')].map((element) => {
    const line = Number(element.dataset.line);
    if (element.getClientRects().length === 0) return { line, offset: null };
    return { line, offset: element.getBoundingClientRect().top - origin };
  });
}
