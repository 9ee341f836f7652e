import { expect, test } from 'vitest';
import type { Lifecycle } from '../lifecycle/lifecycle';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { RecentListing } from '../platform/types';
import { fileActions, recentMenuItems } from './menu-entries';

const listing = (name: string, location: string): RecentListing => ({ id: `${location}/${name}`, name, location, openedAt: 0 });

test('the folder shows only for names that repeat among the first six', () => {
  const entries = [
    listing('notes.md', '/a'),
    listing('todo.md', '/a'),
    listing('notes.md', '/b'),
    listing('x.md', '/a'),
    listing('y.md', '/a'),
    listing('z.md', '/a'),
    listing('todo.md', '/c'),
  ];
  expect(recentMenuItems(entries).map(({ entry, showFolder }) => [entry.id, showFolder])).toEqual([
    ['/a/notes.md', true],
    ['/a/todo.md', false],
    ['/b/notes.md', true],
    ['/a/x.md', false],
    ['/a/y.md', false],
    ['/a/z.md', false],
  ]);
});

test.each([
  ['no document', null, ['file.open', 'file.new']],
  ['a Markdown document', 'a.md', ['file.open', 'file.new', 'file.saveAs', 'file.exportHtml', 'file.print', 'file.close']],
  ['a JSON document', 'a.json', ['file.open', 'file.new', 'file.saveAs', 'file.close']],
])('enabled with %s', (_name, open, expected) => {
  const tabs = new TabStore();
  if (open) tabs.add(Document.fromText(open, ''));
  const enabled = fileActions({} as Lifecycle, tabs).filter((action) => action.enabled());
  expect(enabled.map((action) => action.id)).toEqual(expected);
});
