import { describe, expect, test } from 'vitest';
import { indexOf } from './json/test-index';
import { nodeInView, outlineIdsUp } from './tree-place';

const ROW = 24;

describe('nodeInView', () => {
  const rows = new Uint32Array([3, 4, 5, 6, 7, 8]);
  test.each([
    ['no rows', new Uint32Array(0), 0, 2, -1],
    ['the selected row in view', rows, 0, 2, 5],
    ['the selected row partly in view at the bottom', rows, 0, 3, 6],
    ['the selected row above the view', rows, 2 * ROW, 0, 5],
    ['no selected row', rows, ROW + 5, -1, 4],
  ])('%s', (_name, list, contentTop, selectedRow, expected) => {
    expect(nodeInView(list, { contentTop, height: 3 * ROW + 1, rowHeight: ROW }, selectedRow)).toBe(expected);
  });
});

test('outlineIdsUp names a node and its ancestors, innermost first', () => {
  // Nodes: 0 root, 1 a (array), 2 its 1, 3 its {…}, 4 b in that.
  const index = indexOf('{"a": [1, {"b": 2}]}');
  expect(outlineIdsUp(index.tree.parent, 4, (id) => `json-${id}`)).toEqual(['json-4', 'json-3', 'json-1', 'json-0']);
  expect(outlineIdsUp(index.tree.parent, -1, (id) => `json-${id}`)).toEqual([]);
});
