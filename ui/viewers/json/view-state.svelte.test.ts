import { describe, expect, test } from 'vitest';
import { nodePath } from './node-path';
import { indexOf } from './test-index';
import { JsonViewState, jsonViewStateOf, TREE_TEXT_LIMIT } from './view-state.svelte';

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

  test('each document keeps its own state', () => {
    const a = { text: '[]' };
    expect(jsonViewStateOf(a)).toBe(jsonViewStateOf(a));
    expect(jsonViewStateOf({ text: '[]' })).not.toBe(jsonViewStateOf(a));
  });
});
