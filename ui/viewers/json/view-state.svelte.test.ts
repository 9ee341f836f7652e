import { describe, expect, test } from 'vitest';
import { nodePath } from './node-path';
import type { JsonIndex } from './json-index';
import { indexOf } from './test-index';
import { TREE_TEXT_LIMIT, TreeViewState, viewStates } from '../tree-view-state.svelte';
import { jsonTreeRules } from './expansion';

/** One JSON document's tree view state. */
class JsonViewState extends TreeViewState<JsonIndex> {
  constructor(textLength: number) {
    super(jsonTreeRules, textLength);
  }
}

const jsonViewStateOf = viewStates(jsonTreeRules);

describe('JsonViewState', () => {
  test('very long texts start in the Text view', () => {
    expect(new JsonViewState(TREE_TEXT_LIMIT).view).toBe('tree');
    expect(new JsonViewState(TREE_TEXT_LIMIT + 1).view).toBe('text');
  });

  test('collapse all leaves the root open; two levels open the root and its container members', () => {
    const index = indexOf('{"a": {"b": {}}, "c": [1, [2]], "d": 1}');
    const state = new JsonViewState(index.text.length);
    state.show(index);
    state.collapseAll();
    expect([...state.expanded]).toEqual([0]);
    state.openLevels(2);
    expect([...state.expanded].map((id) => nodePath(index, id))).toEqual(['', 'a', 'c']);
  });

  test('an edited text keeps open containers and the selection by path', () => {
    const before = indexOf('{"a": {"b": [1]}, "c": {"d": 2}}');
    const state = new JsonViewState(before.text.length);
    state.show(before);
    state.collapseAll();
    state.select(5, true);
    expect(nodePath(before, state.selected)).toBe('c.d');
    const after = indexOf('{"x": 0, "a": {"b": [1]}, "c": {"d": 2}}');
    state.show(after);
    expect(nodePath(after, state.selected)).toBe('c.d');
    expect([...state.expanded].map((id) => nodePath(after, id)).sort()).toEqual(['', 'c']);
  });

  const paths = (index: JsonIndex, ids: Iterable<number>) => [...ids].map((id) => nodePath(index, id)).sort();
  const idOf = (index: JsonIndex, path: string) => {
    for (let id = 0; id < index.tree.count; id++) if (nodePath(index, id) === path) return id;
    throw new Error(`no node at ${path}`);
  };
  const wide = (extra: number) => `[${Array.from({ length: 50_000 + extra }, () => 0).join(',')}]`;

  // Each case collapses all, opens `open` and selects `selected` in the first text, then takes the second.
  test.each([
    [
      'a node kept keeps its state, wherever it moved',
      '{"a": {"b": {"c": 1}}, "d": [1]}',
      ['', 'a', 'a.b'],
      'a.b.c',
      '{"z": {"y": 0}, "a": {"b": {"c": 2}}, "d": [1, 2]}',
      ['', 'a', 'a.b'],
      'a.b.c',
    ],
    ['a node gone loses its state', '{"a": {"b": {"c": 1}}, "d": {"e": 1}}', ['', 'a', 'a.b', 'd'], 'a.b.c', '{"a": {"x": 1}, "d": {"e": 1}}', ['', 'a', 'd'], null],
    [
      'a renamed key is another node',
      '{"old": {"b": 1}, "d": {"e": 1}, "shut": {"f": 0}}',
      ['', 'old', 'd'],
      'old.b',
      '{"new": {"b": 1}, "d": {"e": 1}, "shut": {"f": 1}}',
      ['', 'd'],
      null,
    ],
    [
      'a grown array keeps its items by position and leaves the new ones closed',
      '{"items": [{"id": 1}, {"id": 2}]}',
      ['', 'items', 'items[1]'],
      'items[1].id',
      '{"items": [{"id": 0}, {"id": 1}, {"id": 2}, {"id": 3}]}',
      ['', 'items', 'items[1]'],
      'items[1].id',
    ],
    [
      'an item that became an object member is another node',
      '{"a": [{"b": 1}], "shut": [1]}',
      ['', 'a', 'a[0]'],
      'a[0].b',
      '{"a": {"0": {"b": 1}}, "shut": [1]}',
      ['', 'a'],
      null,
    ],
    [
      'a tree too large to open whole keeps its state too',
      `{"big": ${wide(0)}, "a": {"b": 1}}`,
      ['', 'a'],
      'a.b',
      `{"big": ${wide(1)}, "a": {"b": 2}}`,
      ['', 'a'],
      'a.b',
    ],
  ])('%s', (_, before, open, selected, after, stillOpen, stillSelected) => {
    const first = indexOf(before);
    const state = new JsonViewState(first.text.length);
    state.show(first);
    state.collapseAll();
    for (const path of open) if (path !== '') state.toggle(idOf(first, path));
    state.select(idOf(first, selected));
    const second = indexOf(after);
    state.show(second);
    expect(paths(second, state.expanded)).toEqual([...stillOpen].sort());
    expect(state.selected < 0 ? null : nodePath(second, state.selected)).toBe(stillSelected);
  });

  test('a tree with every node open shows new nodes open too', () => {
    const before = indexOf('{"items": [{"id": 1}], "meta": {"n": 1}}');
    const state = new JsonViewState(before.text.length);
    state.show(before);
    state.select(idOf(before, 'meta.n'));
    const after = indexOf('{"items": [{"id": 1}, {"id": 2}], "meta": {"n": 2}, "more": {"x": []}}');
    state.show(after);
    expect(paths(after, state.expanded)).toEqual(['', 'items', 'items[0]', 'items[1]', 'meta', 'more']);
    expect(nodePath(after, state.selected)).toBe('meta.n');
  });

  test('a tree with every node open that grows too large to open whole opens only what was open', () => {
    const before = indexOf('{"items": [{"id": 1}], "meta": {"n": 1}}');
    const state = new JsonViewState(before.text.length);
    state.show(before);
    const after = indexOf(`{"items": [{"id": 1}], "meta": {"n": 1}, "more": [${Array.from({ length: 600 }, () => '[0]').join(',')}]}`);
    state.show(after);
    expect(paths(after, state.expanded)).toEqual(['', 'items', 'items[0]', 'meta']);
  });

  test('members with the same key keep their own state', () => {
    const before = indexOf('{"a": {"x": 1}, "a": {"y": 2}}');
    const state = new JsonViewState(before.text.length);
    state.show(before);
    state.collapseAll();
    state.toggle(3);
    state.select(4);
    const after = indexOf('{"b": 0, "a": {"x": 1}, "a": {"y": 3}}');
    state.show(after);
    expect([...state.expanded].sort()).toEqual([0, 4]);
    expect(state.selected).toBe(5);
  });

  test('each document keeps its own state', () => {
    const a = { text: '[]' };
    expect(jsonViewStateOf(a)).toBe(jsonViewStateOf(a));
    expect(jsonViewStateOf({ text: '[]' })).not.toBe(jsonViewStateOf(a));
  });
});
