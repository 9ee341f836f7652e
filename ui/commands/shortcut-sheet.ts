import type { Command } from './command-table';
import { PALETTE_SHORTCUT } from './key-mapping';

export interface ShortcutRow {
  keys: string;
  description: string;
}

export interface ShortcutSection {
  title: string;
  rows: ShortcutRow[];
}

/** A row for commands of the table (a pair shares one row): their keys come from there. */
type RowSource = { commands: readonly [string] | readonly [string, string]; description: string } | ShortcutRow;

const SHEET: readonly { title: string; rows: readonly RowSource[] }[] = [
  {
    title: 'Files',
    rows: [
      { commands: ['file.open'], description: 'Open a file' },
      { commands: ['file.new'], description: 'New document' },
      { commands: ['file.save'], description: 'Save' },
      { commands: ['file.saveAs'], description: 'Save as' },
      { commands: ['file.saveAll'], description: 'Save all' },
      { commands: ['file.print'], description: 'Print or save as PDF' },
    ],
  },
  {
    title: 'Tabs',
    rows: [
      { commands: ['tab.next', 'tab.prev'], description: 'Next or previous tab' },
      { keys: 'Ctrl+1–9', description: 'Go to tab 1–8 (9: last)' },
      { commands: ['file.close'], description: 'Close tab' },
      { commands: ['tab.reopen'], description: 'Reopen closed tab' },
      { keys: 'Middle-click', description: 'Close a tab' },
      { keys: 'Shift+F10', description: 'Tab menu (on a focused tab)' },
      { keys: 'Ctrl+Shift+← / →', description: 'Move the focused tab' },
    ],
  },
  {
    title: 'Reading',
    rows: [
      { keys: PALETTE_SHORTCUT, description: 'Go to a section or run a command' },
      { commands: ['view.edit'], description: 'Switch between Read and Edit' },
      { commands: ['view.split'], description: 'Split view' },
      { commands: ['view.outline'], description: 'Show or hide contents' },
      { commands: ['read.bigger', 'read.smaller'], description: 'Larger or smaller text' },
      { commands: ['view.find'], description: 'Find in page' },
    ],
  },
  {
    // The editor owns these keys; the sheet only lists them.
    title: 'Editing',
    rows: [
      { keys: 'Ctrl+B', description: 'Bold' },
      { keys: 'Ctrl+I', description: 'Italic' },
      { keys: 'Ctrl+`', description: 'Inline code' },
      { keys: 'Ctrl+Shift+X', description: 'Strikethrough' },
      { keys: 'Ctrl+F', description: 'Find and replace' },
      { keys: 'Ctrl+Z / Ctrl+Y', description: 'Undo and redo' },
      { keys: 'Esc, then Tab', description: 'Move focus out of the editor' },
    ],
  },
];

/** Splits shown keys into the modifiers and the key: "Ctrl+Alt+=" into "Ctrl+Alt+" and "=". */
function modifiersOf(keys: string): [string, string] {
  const at = keys.lastIndexOf('+', keys.length - 2) + 1;
  return [keys.slice(0, at), keys.slice(at)];
}

/** Two commands' keys on one row; the second drops the modifiers the two share in full. */
function pairKeys(first: string, second: string): string {
  const [modifiers, key] = modifiersOf(second);
  return `${first} / ${modifiers === modifiersOf(first)[0] ? key : second}`;
}

/** The sections of the shortcuts dialog, with the keys of table commands taken from the table. */
export function shortcutSheet(shortcutOf: (id: string) => Pick<Command, 'shortcut'>): ShortcutSection[] {
  const keysOf = (id: string) => shortcutOf(id).shortcut ?? '';
  return SHEET.map(({ title, rows }) => ({
    title,
    rows: rows.map((row) => {
      if (!('commands' in row)) return row;
      const [first, second] = row.commands;
      return { keys: second ? pairKeys(keysOf(first), keysOf(second)) : keysOf(first), description: row.description };
    }),
  }));
}
