import { expect, test } from 'vitest';
import { workerIdleMs } from './page-engine';

test.each([
  [0, 30_000],
  [999_999, 30_000],
  [1_000_000, 5_000],
  [5_000_000, 5_000],
])('after a text of %i characters the worker waits %i ms before it ends', (characters, wait) => {
  expect(workerIdleMs(characters)).toBe(wait);
});
