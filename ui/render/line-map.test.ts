import { describe, expect, test } from 'vitest';
import { buildLineMap, lineAtOffset, offsetOfLine, type LinePoint } from './line-map';

describe('buildLineMap', () => {
  test.each([
    ['keeps increasing marks', [[0, 0], [3, 40], [9, 120]], [[0, 0], [3, 40], [9, 120]]],
    ['drops unreadable lines', [[NaN, 0], [2, 10]], [[2, 10]]],
    ['drops elements without layout', [[1, null], [2, 10]], [[2, 10]]],
    ['drops an offset above the last kept one', [[1, 50], [2, 40], [3, 60]], [[1, 50], [3, 60]]],
    ['drops a line not beyond the last kept one', [[4, 10], [4, 20], [2, 30], [5, 40]], [[4, 10], [5, 40]]],
    ['keeps equal offsets on later lines', [[1, 10], [2, 10]], [[1, 10], [2, 10]]],
  ] as [string, [number, number | null][], [number, number][]][])('%s', (_name, marks, expected) => {
    const map = buildLineMap(marks.map(([line, offset]) => ({ line, offset })));
    expect(map.map(({ line, offset }) => [line, offset])).toEqual(expected);
  });
});

const map: LinePoint[] = [
  { line: 2, offset: 100 },
  { line: 6, offset: 300 },
  { line: 10, offset: 340 },
];

describe('lineAtOffset', () => {
  test.each([
    ['at the top, before the first mark', 0, 0],
    ['halfway to the first mark', 50, 1],
    ['on the first mark', 100, 2],
    ['between marks', 200, 4],
    ['on a later mark', 300, 6],
    ['between the last two marks', 320, 8],
    ['past the last mark', 900, 10],
  ])('%s', (_name, y, line) => {
    expect(lineAtOffset(map, y)).toBeCloseTo(line);
  });

  test('an empty map is line 0, and a first mark at the very top does not divide by zero', () => {
    expect(lineAtOffset([], 500)).toBe(0);
    expect(lineAtOffset([{ line: 3, offset: 0 }], 0)).toBe(3);
    expect(lineAtOffset([{ line: 3, offset: 0.5 }], 0.25)).toBe(0.75);
  });

  test('two marks at one offset give the later line', () => {
    expect(lineAtOffset([{ line: 1, offset: 10 }, { line: 2, offset: 10 }, { line: 3, offset: 20 }], 10)).toBe(2);
  });
});

describe('offsetOfLine', () => {
  test.each([
    ['before the first mark: the first offset', 0, 100],
    ['on the first mark', 2, 100],
    ['between marks', 4, 200],
    ['between the last two marks', 8, 320],
    ['past the last mark: its offset', 50, 340],
  ])('%s', (_name, line, offset) => {
    expect(offsetOfLine(map, line)).toBeCloseTo(offset);
  });

  test('an empty map is offset 0', () => {
    expect(offsetOfLine([], 7)).toBe(0);
  });

  test.each([0, 1.5, 4, 7.25, 10])('line %f survives the round trip', (line) => {
    expect(lineAtOffset(map, offsetOfLine(map, line))).toBeCloseTo(Math.max(line, 2));
  });
});
