import { expect, test } from 'vitest';
import { fileChangeOf } from './watch';

test.each([
  [{ path: '/d/a.md', change: 'changed', size: 12, appendedFrom: 5 }, { path: '/d/a.md', change: 'changed', size: 12, appendedFrom: 5 }],
  [{ path: '/d/a.md', change: 'deleted', size: null, appendedFrom: null }, { path: '/d/a.md', change: 'deleted', size: null, appendedFrom: null }],
  [{ path: '/d/a.md', change: 'appeared', size: -1 }, { path: '/d/a.md', change: 'appeared', size: null, appendedFrom: null }],
  [{ path: '/d/a.md', change: 'renamed' }, null],
  [{ change: 'changed' }, null],
  ['/d/a.md', null],
  [null, null],
])('the host payload %j is read as %j', (payload, expected) => {
  expect(fileChangeOf(payload)).toEqual(expected);
});
