import { expect, test } from 'vitest';
import { dropPosition, movedIndex } from './tab-drag';

const middles = [50, 150, 250];

test.each([
  ['left of every tab', 10, 0],
  ['on the first tab’s right half', 60, 1],
  ['exactly on a middle', 150, 2],
  ['right of every tab', 400, 3],
])('%s', (_name, x, expected) => {
  expect(dropPosition(middles, x)).toBe(expected);
});

test.each([
  ['to the front', 2, 0, 0],
  ['right of its old place', 0, 2, 1],
  ['to the end', 0, 3, 2],
  ['onto its own mark', 1, 1, 1],
  ['just after itself stays', 1, 2, 1],
])('moving %s', (_name, from, drop, expected) => {
  expect(movedIndex(from, drop)).toBe(expected);
});
