import { expect, test } from 'vitest';
import { followLine } from './follow-line';

const lines = (...items: string[]) => items.join('\n');

test.each([
  ['lines added above move it down', lines('a', 'b', 'c', 'd'), lines('new', 'new', 'a', 'b', 'c', 'd'), 2.5, 4.5],
  ['lines removed above move it up', lines('a', 'b', 'c', 'd'), lines('c', 'd'), 2, 0],
  ['a change below leaves it', lines('a', 'b', 'c', 'd'), lines('a', 'b', 'c', 'changed'), 1, 1],
  ['repeated text goes to the copy where it was moved to', lines('x', 'p', 'y', 'p', 'z'), lines('new', 'x', 'p', 'y', 'p', 'z'), 3, 4],
  ['text that is gone keeps the line', lines('a', 'b', 'c'), lines('d', 'e', 'f'), 1, 1],
])('%s', (_, before, after, line, expected) => {
  expect(followLine(before, after, line)).toBe(expected);
});
