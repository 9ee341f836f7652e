import { describe, expect, test } from 'vitest';
import { carryExpansion, expandLevels, initialExpansion, nodeAtOffset, revealNode, visibleRows } from './expansion';
import { nodePath } from './node-path';
import { indexOf } from './test-index';

function arrayOfNodes(nodes: number): string {
  return `[${Array.from({ length: nodes - 1 }, () => 0).join(',')}]`;
}

describe('expansion', () => {
  test('a 500-node document opens fully expanded; 501 nodes open only the root', () => {
    const small = indexOf(`[[${Array.from({ length: 497 }, () => 0).join(',')}], []]`);
    expect(small.tree.count).toBe(500);
    expect([...initialExpansion(small)]).toEqual([0, 1]);
    expect([...initialExpansion(indexOf(arrayOfNodes(501)))]).toEqual([0]);
  });

  test.each([
    [1, ['']],
    [2, ['', 'a', 'c']],
    [3, ['', 'a', 'a.b', 'c']],
  ])('opening %i levels opens the containers above that depth', (levels, paths) => {
    const index = indexOf('{"a": {"b": {"x": [1]}, "e": {}}, "c": [2], "d": 3}');
    expect([...expandLevels(index, levels)].map((id) => nodePath(index, id))).toEqual(paths);
  });

  test('visible rows enter only open containers, in document order', () => {
    const index = indexOf('{"a": [1, [2]], "b": {"c": 3}}');
    expect(Array.from(visibleRows(index, new Set([0, 1])))).toEqual([0, 1, 2, 3, 5]);
    expect(Array.from(visibleRows(index, new Set([0, 1, 3, 5])))).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(Array.from(visibleRows(index, new Set()))).toEqual([0]);
  });

  test('revealing a node opens its ancestors', () => {
    const index = indexOf('{"a": {"b": [1]}}');
    expect([...revealNode(index, new Set([0]), 3)].sort()).toEqual([0, 1, 2]);
  });

  test('inserting a member keeps the same containers open and the same node selected, by path', () => {
    const before = indexOf('{"a": {"x": [1, 2]}, "b": {"y": {"z": 1}}, "c": [3]}');
    const open = new Set([0, 1, 2, 5, 6]);
    const selected = 7;
    expect(nodePath(before, selected)).toBe('b.y.z');
    const after = indexOf('{"new": {"n": 0}, "a": {"x": [1, 2]}, "b": {"y": {"z": 1}}, "c": [3]}');
    const carried = carryExpansion(before, { expanded: open, selected }, after);
    expect([...carried.expanded].map((id) => nodePath(after, id)).sort()).toEqual(['', 'a', 'a.x', 'b', 'b.y']);
    expect(nodePath(after, carried.selected)).toBe('b.y.z');
  });

  test('a selection whose path is gone is dropped', () => {
    const carried = carryExpansion(indexOf('{"a": 1}'), { expanded: new Set([0]), selected: 1 }, indexOf('{"b": 1}'));
    expect(carried.selected).toBe(-1);
    expect([...carried.expanded]).toEqual([0]);
  });

  test.each([
    [0, 0],
    [2, 1],
    [6, 1],
    [8, 2],
    [10, 3],
    [13, 4],
    [17, 4],
    [18, 3],
    [19, 1],
    [40, 0],
  ])('offset %i lies in node %i', (offset, node) => {
    // A member's span runs from its key to its end inclusive: "a" is 1..19, "b" is 11..17.
    const index = indexOf('{"a": [1, {"b": 2}]}');
    expect(nodeAtOffset(index, offset)).toBe(node);
  });
});
