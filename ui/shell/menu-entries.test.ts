import { expect, test } from 'vitest';
import { Commands } from '../commands/command-table';
import { fakeCommandContext } from '../commands/fake-context';
import { Document } from '../model/document.svelte';
import type { RecentListing } from '../platform/types';
import { MENU_FILE_COMMANDS, recentMenuItems } from './menu-entries';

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
])('the file commands enabled with %s', (_name, open, expected) => {
  const fake = fakeCommandContext();
  if (open) fake.tabs.add(Document.fromText(open, ''));
  const commands = new Commands(fake.context);
  expect(MENU_FILE_COMMANDS.filter((id) => commands.isEnabled(id))).toEqual(expected);
});
