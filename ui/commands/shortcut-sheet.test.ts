import { expect, test } from 'vitest';
import { Commands } from './command-table';
import { fakeCommandContext } from './fake-context';
import { shortcutSheet } from './shortcut-sheet';

test('four sections, with the keys of table commands taken from the table', () => {
  const commands = new Commands(fakeCommandContext().context);
  const sheet = shortcutSheet((id) => commands.get(id));
  expect(sheet.map((section) => [section.title, section.rows.length])).toEqual([
    ['Files', 6],
    ['Tabs', 7],
    ['Reading', 6],
    ['Editing', 7],
  ]);
  expect(sheet[0].rows[4]).toEqual({ keys: 'Ctrl+Alt+S', description: 'Save all' });
  expect(sheet[2].rows[1]).toEqual({ keys: 'Ctrl+E', description: 'Switch between Read and Edit' });
  expect(sheet[1].rows[3]).toEqual({ keys: 'Ctrl+Shift+T', description: 'Reopen closed tab' });
});

test('a pair of commands shares a row, the second dropping the modifiers the two share in full', () => {
  const commands = new Commands(fakeCommandContext().context);
  const rows = shortcutSheet((id) => commands.get(id)).flatMap((section) => section.rows);
  const keysOf = (description: string) => rows.find((row) => row.description === description)?.keys;
  expect([keysOf('Next or previous tab'), keysOf('Larger or smaller text'), keysOf('Find in page')]).toEqual(['Ctrl+Tab / Ctrl+Shift+Tab', 'Ctrl+Alt+= / -', 'Ctrl+F']);
  const renamed = shortcutSheet((id) => ({ shortcut: `Ctrl+Alt+${id}` })).flatMap((section) => section.rows);
  expect(renamed.find((row) => row.description === 'Larger or smaller text')?.keys).toBe('Ctrl+Alt+read.bigger / read.smaller');
});
