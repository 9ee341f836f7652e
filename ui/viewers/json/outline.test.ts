import { describe, expect, test } from 'vitest';
import { jsonOutline, nodeOfOutlineId } from './outline';
import { indexOf } from './test-index';

describe('jsonOutline', () => {
  test('scalars and empty containers give no outline', () => {
    expect(jsonOutline(indexOf('"text"'))).toEqual([]);
    expect(jsonOutline(indexOf('{}'))).toEqual([]);
  });

  test('members become level-1 entries followed by their own members', () => {
    const index = indexOf('{\n"a": [1, 2],\n"": {"b\\n": 0}\n}');
    expect(jsonOutline(index)).toEqual([
      { id: 'json-1', text: 'a', level: 1, line: 1, pseudo: false },
      { id: 'json-2', text: '[0]', level: 2, line: 1, pseudo: false },
      { id: 'json-3', text: '[1]', level: 2, line: 1, pseudo: false },
      { id: 'json-4', text: '', level: 1, line: 2, pseudo: false },
      { id: 'json-5', text: 'b\n', level: 2, line: 2, pseudo: false },
    ]);
  });

  test('at most 50 members under one entry', () => {
    const inner = Array.from({ length: 80 }, (_, i) => i).join(',');
    const entries = jsonOutline(indexOf(`[[${inner}]]`));
    expect(entries.filter((e) => e.level === 2)).toHaveLength(50);
  });

  test('the top level fills the budget first; nested entries share what is left', () => {
    const inner = Array.from({ length: 50 }, () => 0).join(',');
    const members = Array.from({ length: 460 }, () => `[${inner}]`).join(',');
    const entries = jsonOutline(indexOf(`[${members}]`));
    expect(entries).toHaveLength(500);
    expect(entries.filter((e) => e.level === 1)).toHaveLength(460);
    // The 40 spare entries all go to the first member.
    expect(entries.slice(1, 41).every((e) => e.level === 2)).toBe(true);
    expect(entries[41].level).toBe(1);
  });

  test('no more than 500 top-level entries', () => {
    const entries = jsonOutline(indexOf(`[${Array.from({ length: 700 }, () => 1).join(',')}]`));
    expect(entries).toHaveLength(500);
    expect(entries.at(-1)?.text).toBe('[499]');
  });

  test.each([
    ['json-2', 2],
    ['json-3', null],
    ['json-', null],
    ['json-1x', null],
    ['heading-1', null],
  ])('outline id %j names node %j', (id, node) => {
    expect(nodeOfOutlineId(indexOf('[1, 2]'), id)).toBe(node);
  });
});
