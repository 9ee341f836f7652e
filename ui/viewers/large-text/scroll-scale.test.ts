import { describe, expect, test } from 'vitest';
import { contentOffset, MAX_SCROLL_PX, scrollOffset, scrollRange } from './scroll-scale';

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
