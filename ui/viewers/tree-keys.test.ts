import { describe, expect, test } from 'vitest';
import { visibleRows } from './json/expansion';
import { indexOf } from './json/test-index';
import { treeKeyAction, type TreeKeyAction } from './tree-keys';

// Nodes: 0 root, 1 a (array), 2 1, 3 2, 4 b (empty object), 5 c (string).
const index = indexOf('{"a": [1, 2], "b": {}, "c": "s"}');
const expanded = new Set([0, 1]);
const rows = visibleRows(index, expanded);

describe('treeKeyAction', () => {
  test.each<[string, number, TreeKeyAction]>([
    ['ArrowDown', -1, { select: 0 }],
    ['ArrowDown', 3, { select: 4 }],
    ['ArrowDown', 5, { select: 5 }],
    ['ArrowUp', 0, { select: 0 }],
    ['ArrowUp', 2, { select: 1 }],
    ['PageDown', 0, { select: 2 }],
    ['PageUp', 5, { select: 3 }],
    ['Home', 4, { select: 0 }],
    ['End', 0, { select: 5 }],
    ['ArrowRight', 1, { select: 2 }],
    ['ArrowRight', 4, null],
    ['ArrowRight', 5, null],
    ['ArrowLeft', 1, { toggle: 1 }],
    ['ArrowLeft', 3, { select: 1 }],
    ['Enter', 1, { toggle: 1 }],
    [' ', 0, { toggle: 0 }],
    ['a', 0, null],
  ])('%j on node %i', (key, selected, action) => {
    expect(treeKeyAction(key, index, rows, expanded, selected, 2)).toEqual(action);
  });

  test('ArrowRight opens a closed container', () => {
    expect(treeKeyAction('ArrowRight', index, visibleRows(index, new Set([0])), new Set([0]), 1, 2)).toEqual({ toggle: 1 });
  });
});
