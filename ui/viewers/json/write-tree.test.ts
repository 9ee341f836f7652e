import { describe, expect, test } from 'vitest';
import { indexOf } from './test-index';
import { writeJson, type JsonIndent } from './write-tree';

describe('writeJson', () => {
  const source = '{"a":[1,2e5,{}],"k\\u0020":"x\\n","e":[],"o":{"t":true,"n":null}}';

  test.each<[JsonIndent | null, string]>([
    [2, '{\n  "a": [\n    1,\n    2e5,\n    {}\n  ],\n  "k\\u0020": "x\\n",\n  "e": [],\n  "o": {\n    "t": true,\n    "n": null\n  }\n}\n'],
    [
      4,
      '{\n    "a": [\n        1,\n        2e5,\n        {}\n    ],\n    "k\\u0020": "x\\n",\n    "e": [],\n    "o": {\n        "t": true,\n        "n": null\n    }\n}\n',
    ],
    ['tab', '{\n\t"a": [\n\t\t1,\n\t\t2e5,\n\t\t{}\n\t],\n\t"k\\u0020": "x\\n",\n\t"e": [],\n\t"o": {\n\t\t"t": true,\n\t\t"n": null\n\t}\n}\n'],
    [null, source],
  ])('indent %j keeps keys and scalars exactly as written', (indent, expected) => {
    expect(writeJson(indexOf(source), indent)).toBe(expected);
  });

  test.each<JsonIndent | null>([2, 4, 'tab', null])('format then minify round trips (%j)', (indent) => {
    const formatted = writeJson(indexOf(source), indent);
    expect(writeJson(indexOf(formatted), null)).toBe(source);
    expect(JSON.parse(formatted)).toEqual(JSON.parse(source));
  });

  test('a formatted text is a fixed point; without the final LF only the LF is added', () => {
    const formatted = writeJson(indexOf(source), 'tab');
    expect(writeJson(indexOf(formatted), 'tab')).toBe(formatted);
    expect(writeJson(indexOf(formatted.slice(0, -1)), 'tab')).toBe(formatted);
  });

  test('scalars as the whole document', () => {
    expect(writeJson(indexOf(' 12 '), 2)).toBe('12\n');
    expect(writeJson(indexOf(' "s" '), null)).toBe('"s"');
  });

  test('100,000 nested arrays write without exhausting the stack', () => {
    const depth = 100_000;
    const text = '['.repeat(depth) + ']'.repeat(depth);
    expect(writeJson(indexOf(text), null)).toBe(text);
  });
});
