import { describe, expect, test } from 'vitest';
import { contentOffset, MAX_SCROLL_PX, scrollOffset, scrollRange } from './scroll-scale';
import { rowWindow } from './virtual-window';

const view = 600;

describe('content that fits the scroll range scrolls one to one', () => {
  test.each([0, 20, 12345.5])('offset %d', (offset) => {
    expect(contentOffset(offset, 1_000_000, view)).toBe(offset);
    expect(scrollOffset(offset, 1_000_000, view)).toBe(offset);
  });

  test('up to the limit', () => {
    expect(scrollRange(MAX_SCROLL_PX)).toBe(MAX_SCROLL_PX);
    expect(contentOffset(777, MAX_SCROLL_PX, view)).toBe(777);
  });
});

describe('taller content is scaled into the scroll range', () => {
  const content = 80_000_000;
  const range = scrollRange(content);

  test('the range stops at the limit', () => expect(range).toBe(MAX_SCROLL_PX));

  test.each([
    ['the top shows the first row', 0, 0],
    ['the end of the range shows the last view of the content', range - view, content - view],
    ['the middle of the range shows the middle', (range - view) / 2, (content - view) / 2],
  ])('%s', (_name, scrollTop, expected) => {
    expect(contentOffset(scrollTop, content, view)).toBeCloseTo(expected, 3);
  });

  test('scroll and content offsets map back and forth', () => {
    const top = 54_321_000;
    expect(contentOffset(scrollOffset(top, content, view), content, view)).toBeCloseTo(top, 3);
  });
});

describe('a list scrolled to the end of its range shows its last row', () => {
  const rowPx = 24;
  test.each([1_000, 600_000, 1_500_000, 10_000_000])('%d rows', (rows) => {
    const content = rows * rowPx;
    const bottom = Math.max(0, scrollRange(content) - view);
    const { end } = rowWindow(contentOffset(bottom, content, view), view, rowPx, 0, rows);
    expect(end).toBe(rows);
  });

  test('and a row brought into view at the bottom is shown whole when the offset is rounded up', () => {
    const content = 10_000_000 * rowPx;
    const rowTop = 7_654_321 * rowPx;
    const scrollTop = Math.ceil(scrollOffset(rowTop + rowPx - view, content, view));
    const top = contentOffset(scrollTop, content, view);
    expect(top + view).toBeGreaterThanOrEqual(rowTop + rowPx);
    expect(top).toBeLessThanOrEqual(rowTop);
  });
});
