import { describe, expect, test } from 'vitest';
import type { OutlineEntry } from '../render/render-result';
import { ageText, currentSection, remoteBannerText } from './bar-texts';

describe('currentSection', () => {
  const entry = (text: string, line: number): OutlineEntry => ({ id: text, text, level: 2, line, pseudo: false });
  const outline = [entry('Intro', 0), entry('First', 10), entry('Same line', 10), entry('Later', 30)];

  test.each([
    ['at the top', 0, 'Intro'],
    ['just before a heading', 9.99, 'Intro'],
    ['within the tolerance of a heading', 9.9995, 'First'],
    ['of two entries on one line the first wins', 15, 'First'],
    ['past the last heading', 500, 'Later'],
  ])('at a line: %s', (_name, line, expected) => {
    expect(currentSection(outline, { line })?.text).toBe(expected);
  });

  test('none before the first entry or without an outline', () => {
    expect(currentSection([entry('Late', 5)], { line: 1 })).toBeNull();
    expect(currentSection([], { line: 1 })).toBeNull();
  });

  // A tree's outline lists the first members of the top levels; all its nodes may share one line.
  const tree = [
    { id: 'json-1', text: 'name', level: 1, line: 0, pseudo: false },
    { id: 'json-5', text: 'packages', level: 1, line: 0, pseudo: false },
    { id: 'json-9', text: 'node_modules/@asamuzakjp/css-color', level: 2, line: 0, pseudo: false },
    { id: 'json-20', text: 'node_modules/@babel/code-frame', level: 2, line: 0, pseudo: false },
  ];
  test.each([
    ['a listed node is its own section', ['json-20', 'json-5', 'json-0'], 'node_modules/@babel/code-frame'],
    ['a node inside a listed one is in that one’s section', ['json-23', 'json-20', 'json-5', 'json-0'], 'node_modules/@babel/code-frame'],
    ['past the listed members, the listed ancestor', ['json-900', 'json-5', 'json-0'], 'packages'],
    ['no listed node on the way up, no section', ['xml-700', 'xml-2', 'xml-0'], null],
    ['the root itself', ['json-0'], null],
  ])('within a node: %s', (_name, within, expected) => {
    expect(currentSection(tree, { within })?.text ?? null).toBe(expected);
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
