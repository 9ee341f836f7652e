import { expect, test } from 'vitest';
import { fileChangeOf } from './watch';

test.each([
  [
    { path: '/d/a.md', change: 'changed' },
    { path: '/d/a.md', change: 'changed' },
  ],
  [
    { path: '/d/a.md', change: 'deleted', extra: 1 },
    { path: '/d/a.md', change: 'deleted' },
  ],
  [
    { path: '/d/a.md', change: 'appeared' },
    { path: '/d/a.md', change: 'appeared' },
  ],
  [{ path: '/d/a.md', change: 'renamed' }, null],
  [{ change: 'changed' }, null],
  ['/d/a.md', null],
  [null, null],
])('the host payload %j is read as %j', (payload, expected) => {
  expect(fileChangeOf(payload)).toEqual(expected);
});
