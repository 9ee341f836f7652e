import { expect, test } from 'vitest';
import { readingMinutes, wordCountText } from './word-count';

test.each([
  [1, '1 word', 1],
  [0, '0 words', 1],
  [100, '100 words', 1],
  [345, '345 words', 2],
  [12345, `${(12345).toLocaleString()} words`, 54],
])('%i words read "%s", about %i min', (words, text, minutes) => {
  expect([wordCountText(words), readingMinutes(words)]).toEqual([text, minutes]);
});
