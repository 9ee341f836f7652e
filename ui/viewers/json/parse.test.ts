import { describe, expect, test } from 'vitest';
import { parseJson } from './parse';
import { indexOf } from './test-index';
import { JsonKind, type JsonTree } from './tree';

function tree(text: string): JsonTree {
  return indexOf(text).tree;
}

describe('parseJson errors', () => {
  const cases: { text: string; message: string; offset: number; line: number; column: number }[] = [
    { text: '', message: 'The file is empty: there is no JSON value.', offset: 0, line: 1, column: 1 },
    { text: '    ', message: 'The file is empty: there is no JSON value.', offset: 4, line: 1, column: 5 },
    { text: '\uFEFF', message: 'The file is empty: there is no JSON value.', offset: 1, line: 1, column: 2 },
    { text: '[1,]', message: 'Trailing commas aren’t allowed in JSON: remove the comma before the closing bracket.', offset: 2, line: 1, column: 3 },
    { text: '{"a":1 ,\n }', message: 'Trailing commas aren’t allowed in JSON: remove the comma before the closing bracket.', offset: 7, line: 1, column: 8 },
    { text: '{},', message: 'Only one JSON value is allowed per file. To list several values, wrap them in [ ].', offset: 2, line: 1, column: 3 },
    { text: '{} x', message: 'Unexpected content after the end of the JSON data: “x”.', offset: 3, line: 1, column: 4 },
    { text: '1 // note', message: 'Comments aren’t allowed in JSON.', offset: 2, line: 1, column: 3 },
    { text: '1 /', message: 'Expected the end of the file, but found “/”.', offset: 2, line: 1, column: 3 },
    { text: 'truex', message: 'Unexpected content after the end of the JSON data: “x”.', offset: 4, line: 1, column: 5 },
    { text: '-Infinity', message: 'Infinity isn’t allowed in JSON.', offset: 0, line: 1, column: 1 },
    { text: '[Infinity]', message: 'Infinity isn’t allowed in JSON.', offset: 1, line: 1, column: 2 },
    { text: 'NaN', message: 'NaN isn’t allowed in JSON.', offset: 0, line: 1, column: 1 },
    { text: 'undefined', message: 'undefined isn’t allowed in JSON (use null).', offset: 0, line: 1, column: 1 },
    { text: 'tru', message: '“tru” isn’t valid here. Text values need double quotes; the only bare words are true, false and null.', offset: 0, line: 1, column: 1 },
    {
      text: '[$a_1b, 2]',
      message: '“$a_1b” isn’t valid here. Text values need double quotes; the only bare words are true, false and null.',
      offset: 1,
      line: 1,
      column: 2,
    },
    { text: 'é', message: '“é” isn’t valid here. Text values need double quotes; the only bare words are true, false and null.', offset: 0, line: 1, column: 1 },
    {
      text: `[${'a'.repeat(60)}]`,
      message: `“${'a'.repeat(40)}” isn’t valid here. Text values need double quotes; the only bare words are true, false and null.`,
      offset: 1,
      line: 1,
      column: 2,
    },
    { text: '-', message: 'A minus sign must be followed by a digit.', offset: 0, line: 1, column: 1 },
    { text: '[-a]', message: 'A minus sign must be followed by a digit.', offset: 1, line: 1, column: 2 },
    { text: '01', message: 'Numbers can’t have a leading zero (write 7, not 07).', offset: 0, line: 1, column: 1 },
    { text: '-012', message: 'Numbers can’t have a leading zero (write 7, not 07).', offset: 0, line: 1, column: 1 },
    { text: '1.', message: 'A number needs digits after the decimal point.', offset: 2, line: 1, column: 3 },
    { text: '1.e5', message: 'A number needs digits after the decimal point.', offset: 2, line: 1, column: 3 },
    { text: '1e', message: 'An exponent (e or E) must be followed by digits.', offset: 2, line: 1, column: 3 },
    { text: '1E+', message: 'An exponent (e or E) must be followed by digits.', offset: 3, line: 1, column: 4 },
    { text: '+1', message: 'A plus sign isn’t allowed before a number in JSON.', offset: 0, line: 1, column: 1 },
    { text: '.5', message: 'Numbers must start with a digit (write 0.5, not .5).', offset: 0, line: 1, column: 1 },
    { text: "'a'", message: 'Strings must use double quotes (") in JSON, not single quotes.', offset: 0, line: 1, column: 1 },
    { text: '/* x */ 1', message: 'Comments aren’t allowed in JSON.', offset: 0, line: 1, column: 1 },
    { text: '[/]', message: 'Expected a value, but found “/”.', offset: 1, line: 1, column: 2 },
    { text: '[,1]', message: 'Expected a value, but found “,”.', offset: 1, line: 1, column: 2 },
    { text: '[\u0001]', message: 'Expected a value, but found a control character (code 1).', offset: 1, line: 1, column: 2 },
    { text: '[\u{1F600}]', message: 'Expected a value, but found “\u{1F600}”.', offset: 1, line: 1, column: 2 },
    { text: '[', message: 'The file ended where a value was expected.', offset: 1, line: 1, column: 2 },
    { text: '[1,', message: 'The file ended where a value was expected.', offset: 3, line: 1, column: 4 },
    { text: '{"a":', message: 'The file ended where a value was expected.', offset: 5, line: 1, column: 6 },
    { text: '"a\tb"', message: 'Control characters must be escaped inside strings (found code 9).', offset: 2, line: 1, column: 3 },
    {
      text: '"a\nb"',
      message: 'A string can’t continue onto the next line. Close it with " on the same line, or write \\n for a line break.',
      offset: 2,
      line: 1,
      column: 3,
    },
    { text: '["abc', message: 'The file ended inside a string: a closing " is missing.', offset: 1, line: 1, column: 2 },
    { text: '"\\u12G4"', message: '\\u must be followed by four hexadecimal digits (0–9, a–f).', offset: 1, line: 1, column: 2 },
    { text: '"\\u12', message: '\\u must be followed by four hexadecimal digits (0–9, a–f).', offset: 1, line: 1, column: 2 },
    { text: '"ab\\', message: 'The file ended inside a string.', offset: 3, line: 1, column: 4 },
    { text: '"\\x41"', message: '“\\x” isn’t a valid escape in JSON.', offset: 1, line: 1, column: 2 },
    { text: '[1', message: 'The file ended early: a ] is missing.', offset: 2, line: 1, column: 3 },
    { text: '{"a":1', message: 'The file ended early: a } is missing.', offset: 6, line: 1, column: 7 },
    { text: '[1 /]', message: 'Expected a comma, but found “/”.', offset: 3, line: 1, column: 4 },
    { text: '[1 // c\n]', message: 'Comments aren’t allowed in JSON.', offset: 3, line: 1, column: 4 },
    { text: '{"a":1 "b":2}', message: 'Expected a comma or } after this property, but found “"”.', offset: 7, line: 1, column: 8 },
    { text: '[1 2]', message: 'Expected a comma or ] after this item, but found “2”.', offset: 3, line: 1, column: 4 },
    { text: '{', message: 'The file ended early: a } is missing.', offset: 1, line: 1, column: 2 },
    { text: '{"a":1,', message: 'The file ended early: a } is missing.', offset: 7, line: 1, column: 8 },
    { text: "{'a':1}", message: 'Property names must use double quotes (") in JSON, not single quotes.', offset: 1, line: 1, column: 2 },
    { text: '{/}', message: 'Expected a property name, but found “/”.', offset: 1, line: 1, column: 2 },
    { text: '{a:1}', message: 'Property names must be in double quotes in JSON.', offset: 1, line: 1, column: 2 },
    { text: '{1:1}', message: 'Expected a property name in double quotes, but found “1”.', offset: 1, line: 1, column: 2 },
    { text: '{"a"', message: 'The file ended early: a value is missing after the property name.', offset: 4, line: 1, column: 5 },
    { text: '{"a" 1}', message: 'Expected a colon (:) after the property name, but found “1”.', offset: 5, line: 1, column: 6 },
    {
      text: '{\n  "a": 1,\n  "b": tru\n}',
      message: '“tru” isn’t valid here. Text values need double quotes; the only bare words are true, false and null.',
      offset: 19,
      line: 3,
      column: 8,
    },
    { text: '\uFEFF[1,]', message: 'Trailing commas aren’t allowed in JSON: remove the comma before the closing bracket.', offset: 3, line: 1, column: 4 },
    { text: '[1]\uFEFF', message: 'Unexpected content after the end of the JSON data: “\uFEFF”.', offset: 3, line: 1, column: 4 },
  ];

  test.each(cases)('$text', ({ text, message, offset, line, column }) => {
    expect(parseJson(text)).toEqual({ ok: false, error: { message, offset, line, column } });
  });
});

describe('parseJson trees', () => {
  test.each([
    { text: '{}', kind: JsonKind.Object, objects: 1, arrays: 0 },
    { text: '[]', kind: JsonKind.Array, objects: 0, arrays: 1 },
    { text: ' { \n } ', kind: JsonKind.Object, objects: 1, arrays: 0 },
  ])('empty container $text is one node at depth 0', ({ text, kind, objects, arrays }) => {
    const t = tree(text);
    expect(t).toMatchObject({ count: 1, objects, arrays, keys: 0, maxDepth: 0, duplicates: [] });
    expect([t.type[0], t.parent[0], t.firstChild[0], t.childCount[0], t.depth[0]]).toEqual([kind, -1, -1, 0, 0]);
    expect(text.slice(t.start[0], t.end[0])).toBe(text.trim());
  });

  test.each([
    { text: '"a\\"b"', kind: JsonKind.String },
    { text: '-0.5e+10', kind: JsonKind.Number },
    { text: '0', kind: JsonKind.Number },
    { text: 'true', kind: JsonKind.True },
    { text: 'false', kind: JsonKind.False },
    { text: 'null', kind: JsonKind.Null },
  ])('scalar root $text', ({ text, kind }) => {
    const t = tree(` ${text}\n`);
    expect([t.count, t.type[0], t.start[0], t.end[0]]).toEqual([1, kind, 1, text.length + 1]);
  });

  test('nodes are in document order with links, spans, keys and depths', () => {
    const text = '{"a": [1, {"b": null}], "c": "x"}';
    const t = tree(text);
    const rows = Array.from({ length: t.count }, (_, id) => ({
      type: t.type[id],
      value: text.slice(t.start[id], t.end[id]),
      key: t.keyStart[id] < 0 ? null : text.slice(t.keyStart[id], t.keyEnd[id]),
      parent: t.parent[id],
      firstChild: t.firstChild[id],
      nextSibling: t.nextSibling[id],
      childCount: t.childCount[id],
      depth: t.depth[id],
    }));
    expect(rows).toEqual([
      { type: JsonKind.Object, value: text, key: null, parent: -1, firstChild: 1, nextSibling: -1, childCount: 2, depth: 0 },
      { type: JsonKind.Array, value: '[1, {"b": null}]', key: '"a"', parent: 0, firstChild: 2, nextSibling: 5, childCount: 2, depth: 1 },
      { type: JsonKind.Number, value: '1', key: null, parent: 1, firstChild: -1, nextSibling: 3, childCount: 0, depth: 2 },
      { type: JsonKind.Object, value: '{"b": null}', key: null, parent: 1, firstChild: 4, nextSibling: -1, childCount: 1, depth: 2 },
      { type: JsonKind.Null, value: 'null', key: '"b"', parent: 3, firstChild: -1, nextSibling: -1, childCount: 0, depth: 3 },
      { type: JsonKind.String, value: '"x"', key: '"c"', parent: 0, firstChild: -1, nextSibling: -1, childCount: 0, depth: 1 },
    ]);
    expect(t).toMatchObject({ count: 6, objects: 2, arrays: 1, keys: 3, maxDepth: 3, duplicates: [] });
  });

  test('every array is cut to the node count', () => {
    const t = tree('[1, 2, 3]');
    const arrays = [t.type, t.start, t.end, t.parent, t.firstChild, t.nextSibling, t.childCount, t.keyStart, t.keyEnd, t.depth];
    expect(arrays.map((a) => [a.length, a.buffer.byteLength / a.BYTES_PER_ELEMENT])).toEqual(arrays.map(() => [4, 4]));
  });

  test('a leading U+FEFF is skipped and the root starts after it', () => {
    const t = tree('\uFEFF{"a": 1}');
    expect([t.start[0], t.end[0], t.count]).toEqual([1, 9, 2]);
  });

  test('deep nesting needs no call stack', () => {
    const depth = 100_000;
    const t = tree('['.repeat(depth) + ']'.repeat(depth));
    expect([t.count, t.maxDepth, t.arrays, t.end[0], t.start[depth - 1]]).toEqual([depth, depth - 1, depth, 2 * depth, depth - 1]);
    expect([t.parent[depth - 1], t.depth[depth - 1], t.firstChild[depth - 2], t.childCount[depth - 2], t.nextSibling[depth - 1]]).toEqual([
      depth - 2,
      depth - 1,
      depth - 1,
      1,
      -1,
    ]);
  });

  test('links are right after several containers close at once', () => {
    const t = tree('[[[], {}], [[[]]], 3]');
    expect({
      parent: [...t.parent],
      firstChild: [...t.firstChild],
      nextSibling: [...t.nextSibling],
      childCount: [...t.childCount],
      depth: [...t.depth],
    }).toEqual({
      parent: [-1, 0, 1, 1, 0, 4, 5, 0],
      firstChild: [1, 2, -1, -1, 5, 6, -1, -1],
      nextSibling: [-1, 4, 3, -1, 7, -1, -1, -1],
      childCount: [3, 2, 0, 0, 1, 1, 0, 0],
      depth: [0, 1, 2, 2, 1, 2, 3, 1],
    });
    expect(t).toMatchObject({ objects: 1, arrays: 6, maxDepth: 3 });
  });

  test('the node store grows past its first capacity', () => {
    const items = Array.from({ length: 500 }, (_, i) => i);
    const t = tree(JSON.stringify(items));
    expect([t.count, t.childCount[0], t.firstChild[0], t.nextSibling[500]]).toEqual([501, 500, 1, -1]);
  });
});

describe('duplicate keys', () => {
  test.each([
    { text: '{"a": 1, "a": 2}', duplicates: [2] },
    { text: '{"a": 1, "\\u0061": 2}', duplicates: [2] },
    { text: '{"a\\/b": 1, "a/b": 2, "a/b": 3}', duplicates: [2, 3] },
    { text: '{"a": 1, "b": {"a": 2}}', duplicates: [] },
    { text: '[{"a": 1}, {"a": 2}]', duplicates: [] },
    { text: '{"a": {"x": 1, "x": 2}, "a": [], "A": 0}', duplicates: [3, 4] },
    { text: '{"\\uD83D\\uDE00": 1, "\u{1F600}": 2}', duplicates: [2] },
    { text: '{"ab": 1, "abc": 2, "a": 3, "b\\"": 4, "b": 5}', duplicates: [] },
    { text: '{"\\u00E9": 1, "\\u00e9": 2, "é": 3, "\\u0041": 4, "\\u0061": 5}', duplicates: [2, 3] },
    { text: '{"x\\n": 1, "x\\u000a": 2, "x\\t": 3}', duplicates: [2] },
    // Different names whose hashes agree.
    { text: '{"Aa": 1, "BB": 2, "C#": 3, "\\u0042B": 4}', duplicates: [4] },
    // Past the in-place comparison of small objects the names go into a set, the earlier ones included.
    { text: `{${Array.from({ length: 40 }, (_, i) => `"k${i}": ${i}`).join(', ')}, "k\\u0033": 9, "k40": 10, "k40": 11}`, duplicates: [41, 43] },
    { text: `{"a": 0, ${Array.from({ length: 40 }, (_, i) => `"k${i}": ${i}`).join(', ')}, "\\u0061": 1}`, duplicates: [42] },
  ])('$text', ({ text, duplicates }) => {
    expect(tree(text).duplicates).toEqual(duplicates);
  });
});
