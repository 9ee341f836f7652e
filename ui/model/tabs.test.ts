import { beforeEach, describe, expect, test } from 'vitest';
import { Document } from './document.svelte';
import { TabStore } from './tabs.svelte';

let tabs: TabStore;
const docs: Record<string, Document> = {};

function open(...names: string[]) {
  for (const name of names) {
    docs[name] = Document.fromText(`${name}.md`, name);
    tabs.add(docs[name], { activate: false, after: tabs.documents.at(-1) });
  }
}
const order = () => tabs.documents.map((doc) => doc.text);
const active = () => tabs.active?.text ?? null;

beforeEach(() => {
  tabs = new TabStore();
});

interface AddCase {
  name: string;
  initial: string[];
  activeFirst?: boolean;
  after?: string;
  activate?: boolean;
  expected: string[];
  active: string;
}

const addCases: AddCase[] = [
  { name: 'with no tabs, at the end, activated', initial: [], expected: ['new'], active: 'new' },
  { name: 'after the active document', initial: ['a', 'c'], activeFirst: true, expected: ['a', 'new', 'c'], active: 'new' },
  { name: 'after a given document', initial: ['a', 'b', 'c'], after: 'b', expected: ['a', 'b', 'new', 'c'], active: 'new' },
  {
    name: 'without activation',
    initial: ['a', 'b'],
    activeFirst: true,
    activate: false,
    expected: ['a', 'new', 'b'],
    active: 'a',
  },
  {
    name: 'after a removed document: after the active one instead',
    initial: ['a', 'b', 'c'],
    activeFirst: true,
    after: 'gone',
    expected: ['a', 'new', 'b', 'c'],
    active: 'new',
  },
  { name: 'with nothing active: at the end', initial: ['a', 'b'], expected: ['a', 'b', 'new'], active: 'new' },
];

describe('add', () => {
  test.each(addCases)('$name', ({ initial, activeFirst, after, activate, expected, active: expectedActive }) => {
    open(...initial);
    if (activeFirst) tabs.activate(docs[initial[0]].id);
    const gone = Document.fromText('gone.md', 'gone');
    tabs.add(Document.fromText('new.md', 'new'), {
      after: after === undefined ? undefined : after === 'gone' ? gone : docs[after],
      activate,
    });
    expect(order()).toEqual(expected);
    expect(active()).toBe(expectedActive);
  });

  test('a document already open is not added twice', () => {
    open('a', 'b');
    tabs.add(docs.a);
    expect(order()).toEqual(['a', 'b']);
    expect(active()).toBe('a');
  });
});

describe('remove', () => {
  test.each([
    ['the only document', ['a'], 'a', 'a', [], null],
    ['the active last tab activates the one before', ['a', 'b', 'c'], 'c', 'c', ['a', 'b'], 'b'],
    ['the active first tab activates the new first', ['a', 'b', 'c'], 'a', 'a', ['b', 'c'], 'b'],
    ['an active middle tab activates the one moving into its place', ['a', 'b', 'c'], 'b', 'b', ['a', 'c'], 'c'],
    ['an inactive tab leaves the active one', ['a', 'b', 'c'], 'b', 'a', ['a', 'c'], 'a'],
  ])('%s', (_name, initial, removed, activeBefore, expected, expectedActive) => {
    open(...initial);
    tabs.activate(docs[activeBefore].id);
    expect(tabs.remove(docs[removed].id)).toBe(docs[removed]);
    expect(order()).toEqual(expected);
    expect(active()).toBe(expectedActive);
    expect(tabs.activeId).toBe(expectedActive === null ? null : docs[expectedActive].id);
  });

  test('an unknown id answers null', () => {
    open('a');
    expect(tabs.remove('doc-0')).toBeNull();
    expect(order()).toEqual(['a']);
  });
});

describe('move', () => {
  test.each([
    ['to the front', 'c', 0, ['c', 'a', 'b']],
    ['beyond the end: last', 'a', 99, ['b', 'c', 'a']],
    ['to a negative index: first', 'b', -3, ['b', 'a', 'c']],
    ['to the middle', 'a', 1, ['b', 'a', 'c']],
    ['to its own place', 'b', 1, ['a', 'b', 'c']],
  ])('%s', (_name, moved, index, expected) => {
    open('a', 'b', 'c');
    tabs.activate(docs.a.id);
    tabs.move(docs[moved].id, index);
    expect(order()).toEqual(expected);
    expect(active()).toBe('a');
  });

  test('an unknown id is ignored', () => {
    open('a', 'b');
    const before = tabs.documents;
    tabs.move('doc-0', 0);
    expect(tabs.documents).toBe(before);
  });
});

describe('neighbour', () => {
  test.each([
    ['the next tab', 'b', 1, 'c'],
    ['from the last tab, the first', 'c', 1, 'a'],
    ['from the first tab backwards, the last', 'a', -1, 'c'],
    ['two steps', 'a', 2, 'c'],
    ['more than a round', 'a', 4, 'b'],
  ])('%s', (_name, from, delta, expected) => {
    open('a', 'b', 'c');
    expect(tabs.neighbour(docs[from].id, delta)?.text).toBe(expected);
  });

  test('nothing with one document or an unknown id', () => {
    open('a');
    expect(tabs.neighbour(docs.a.id, 1)).toBeUndefined();
    open('b');
    expect(tabs.neighbour('doc-0', 1)).toBeUndefined();
  });
});

test('activate ignores ids that are not open; lookups by id and by file', () => {
  open('a', 'b');
  tabs.activate(docs.b.id);
  tabs.activate('doc-0');
  expect(active()).toBe('b');
  expect(tabs.get(docs.a.id)).toBe(docs.a);
  expect(tabs.findByRefId('path:/none')).toBeUndefined();
});

test('dirtyDocuments lists the dirty documents in tab order', () => {
  open('a', 'b', 'c');
  docs.c.setTextFromEditor('changed');
  docs.a.replaceText('changed');
  expect(tabs.dirtyDocuments.map((doc) => doc.name)).toEqual(['a.md', 'c.md']);
});
