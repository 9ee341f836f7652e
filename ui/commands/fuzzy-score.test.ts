import { expect, test } from 'vitest';
import { fuzzyScore } from './fuzzy-score';

test.each([
  ['an empty query', '  ', 'Anything', 0],
  ['a prefix, at a word start', 'save', 'Save', 1050],
  ['a prefix of a longer text', 'save', 'Save as…', 1049.6],
  ['a substring at a later word start', 'save', 'Close saved tabs', 1042.8],
  ['a substring inside a word', 'ave', 'Save', 998.9],
  ['case and surrounding spaces are ignored', '  TABLES ', 'Tables', 1050],
  ['a word start after a bracket', 'note', 'See (notes)', 1050 - 5 - 0.7],
  ['initials that each begin a word', 'eh', 'Export as HTML', 6 - 0.14],
  ['a run of letters after a word start', 'exh', 'Export as HTML', 11 - 0.14],
  ['spaces in a scattered query are skipped', 'r s', 'Reading settings', 6 - 0.16],
  ['a word start after a slash', 'ab', 'a/b', 6 - 0.03],
] as const)('%s', (_name, query, text, expected) => {
  expect(fuzzyScore(query, text)).toBeCloseTo(expected, 9);
});

test.each([
  ['a letter that begins no word', 'ep', 'Export as HTML'],
  ['letters out of reach', 'rs', 'Keyboard shortcuts'],
  ['a letter missing altogether', 'qz', 'Tables'],
  ['letters in the wrong order', 'ba', 'a b'],
])('no match: %s', (_name, query, text) => {
  expect(fuzzyScore(query, text)).toBeNull();
});

test('a substring outranks a scattered match, and earlier, tighter texts rank higher', () => {
  const texts = ['Print or save as PDF', 'Save all', 'Close saved tabs', 'Save', 'Save as…', 'Settings and views'];
  const ranked = texts
    .map((text) => ({ text, score: fuzzyScore('save', text) }))
    .filter((entry): entry is { text: string; score: number } => entry.score !== null)
    .sort((a, b) => b.score - a.score)
    .map((entry) => entry.text);
  expect(ranked).toEqual(['Save', 'Save all', 'Save as…', 'Close saved tabs', 'Print or save as PDF']);
});
