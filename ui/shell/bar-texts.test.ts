import { describe, expect, test } from 'vitest';
import type { OutlineEntry } from '../render/render-result';
import { ageText, currentSection, readingMinutes, remoteBannerText, wordCountText } from './bar-texts';

test.each([
  [1, '1 word', 1],
  [0, '0 words', 1],
  [100, '100 words', 1],
  [345, '345 words', 2],
  [12345, `${(12345).toLocaleString()} words`, 54],
])('%i words read "%s", about %i min', (words, text, minutes) => {
  expect([wordCountText(words), readingMinutes(words)]).toEqual([text, minutes]);
});

describe('currentSection', () => {
  const entry = (text: string, line: number): OutlineEntry => ({ id: text, text, level: 2, line, pseudo: false });
  const outline = [entry('Intro', 0), entry('First', 10), entry('Same line', 10), entry('Later', 30)];

  test.each([
    ['at the top', 0, 'Intro'],
    ['just before a heading', 9.99, 'Intro'],
    ['within the tolerance of a heading', 9.9995, 'First'],
    ['of two entries on one line the first wins', 15, 'First'],
    ['past the last heading', 500, 'Later'],
  ])('%s', (_name, topLine, expected) => {
    expect(currentSection(outline, topLine)?.text).toBe(expected);
  });

  test('none before the first entry or without an outline', () => {
    expect(currentSection([entry('Late', 5)], 1)).toBeNull();
    expect(currentSection([], 1)).toBeNull();
  });
});

describe('ageText', () => {
  const now = Date.UTC(2024, 5, 15, 12);
  test.each([
    ['under a minute', 59_999, 'just now'],
    ['one minute', 60_000, '1 min ago'],
    ['59 minutes 40 seconds', 59 * 60_000 + 40_000, '60 min ago'],
    ['an hour', 3_600_000, '1 h ago'],
    ['23.4 hours', 23.4 * 3_600_000, '23 h ago'],
    ['a day', 86_400_000, '1 d ago'],
    ['six and a half days', 6.5 * 86_400_000, '7 d ago'],
  ])('%s ago reads "%s"', (_name, elapsed, text) => {
    expect(ageText(elapsed, now - elapsed)).toBe(text);
  });

  test('eight days ago shows the date', () => {
    const openedAt = now - 8 * 86_400_000;
    expect(ageText(8 * 86_400_000, openedAt)).toBe(new Date(openedAt).toLocaleDateString(undefined, { dateStyle: 'short' }));
  });
});

test.each([
  [1, 'An image from the internet is hidden. Loading it lets that website know you opened this document.'],
  [3, '3 images from the internet are hidden. Loading them lets those websites know you opened this document.'],
])('%i held back', (count, text) => {
  expect(remoteBannerText(count)).toBe(text);
});
