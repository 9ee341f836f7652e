import { describe, expect, test } from 'vitest';
import { isContainer, lineOfOffset, lineStartsOf, nodeKey, nodeLine, rawValue } from './json-index';
import { nodePath } from './node-path';
import { indexOf } from './test-index';

describe('buildJsonIndex', () => {
  test('numbers members among their siblings and collects line starts', () => {
    const index = indexOf('{\n  "a": [10, 20, 30],\n  "b": {"c": null}\n}\n');
    // Nodes in document order: root, a, 10, 20, 30, b, c.
    expect(Array.from(index.position)).toEqual([0, 0, 0, 1, 2, 1, 0]);
    expect(Array.from(index.lineStarts)).toEqual([0, 2, 23, 42, 44]);
  });

  test('a text without line breaks has one line start', () => {
    expect(Array.from(lineStartsOf('[1]'))).toEqual([0]);
  });

  test.each([
    [0, 0],
    [1, 0],
    [2, 1],
    [22, 1],
    [23, 2],
    [99, 4],
  ])('offset %i lies on line %i', (offset, line) => {
    expect(lineOfOffset(lineStartsOf('{\n  "a": [10, 20, 30],\n  "b": {"c": null}\n}\n'), offset)).toBe(line);
  });

  test('node operations: line from the key, container, key name, raw value', () => {
    const index = indexOf('{\n  "a\\u0062": \n    [1, 2e5],\n  "x": "y"}');
    expect(nodeLine(index, 1)).toBe(1);
    expect(nodeLine(index, 3)).toBe(2);
    expect(isContainer(index.tree, 1)).toBe(true);
    expect(isContainer(index.tree, 3)).toBe(false);
    expect(nodeKey(index, 1)).toBe('ab');
    expect(nodeKey(index, 2)).toBeNull();
    expect(rawValue(index, 3)).toBe('2e5');
    expect(rawValue(index, 4)).toBe('"y"');
  });
});

describe('nodePath', () => {
  const index = indexOf('{"o": {"_x$1": 1, "a key": 2, "1st": 3}, "a": [0, 1, {"b": true}]}');
  test.each([
    [0, ''],
    [1, 'o'],
    [2, 'o._x$1'],
    [3, 'o["a key"]'],
    [4, 'o["1st"]'],
    [7, 'a[1]'],
    [9, 'a[2].b'],
  ])('node %i has path %j', (id, path) => {
    expect(nodePath(index, id)).toBe(path);
  });

  test('a root array item is written without a leading dot', () => {
    expect(nodePath(indexOf('[[1]]'), 2)).toBe('[0][0]');
  });
});
