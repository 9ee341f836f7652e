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

/** A row for one command of the table: its keys come from there. */
type RowSource = { command: string; description: string } | ShortcutRow;

const SHEET: readonly { title: string; rows: readonly RowSource[] }[] = [
  {
    title: 'Files',
    rows: [
      { command: 'file.open', description: 'Open a file' },
      { command: 'file.new', description: 'New document' },
      { command: 'file.save', description: 'Save' },
      { command: 'file.saveAs', description: 'Save as' },
      { command: 'file.saveAll', description: 'Save all' },
      { command: 'file.print', description: 'Print or save as PDF' },
    ],
  },
  {
    title: 'Tabs',
    rows: [
      { keys: 'Ctrl+Tab / Ctrl+Shift+Tab', description: 'Next or previous tab' },
      { keys: 'Ctrl+1–9', description: 'Go to tab 1–8 (9: last)' },
      { command: 'file.close', description: 'Close tab' },
      { command: 'tab.reopen', description: 'Reopen closed tab' },
      { keys: 'Middle-click', description: 'Close a tab' },
      { keys: 'Shift+F10', description: 'Tab menu (on a focused tab)' },
      { keys: 'Ctrl+Shift+← / →', description: 'Move the focused tab' },
    ],
  },
  {
    title: 'Reading',
    rows: [
      { keys: PALETTE_SHORTCUT, description: 'Go to a section or run a command' },
      { command: 'view.edit', description: 'Switch between Read and Edit' },
      { command: 'view.split', description: 'Split view' },
      { command: 'view.outline', description: 'Show or hide contents' },
      { keys: 'Ctrl+Alt+= / -', description: 'Larger or smaller text' },
      { keys: 'Ctrl+F', description: 'Find in page' },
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

/** The sections of the shortcuts dialog, with the keys of table commands taken from the table. */
export function shortcutSheet(shortcutOf: (id: string) => Pick<Command, 'shortcut'>): ShortcutSection[] {
  return SHEET.map(({ title, rows }) => ({
    title,
    rows: rows.map((row) => ('command' in row ? { keys: shortcutOf(row.command).shortcut ?? '', description: row.description } : row)),
  }));
}
