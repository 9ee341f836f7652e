// Every place that shows a command's keys shows the ones the command table holds, and the
// keys as shown, pressed, run that command: the menu, the palette, the shortcuts dialog and
// the tooltips of the bars.
import { fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { Commands } from '../commands/command-table';
import { fakeCommandContext } from '../commands/fake-context';
import { mapKey } from '../commands/key-mapping';
import { paletteEntries } from '../commands/palette-entries';
import { shortcutSheet } from '../commands/shortcut-sheet';
import { Document, type ViewMode } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import CommandPalette from './CommandPalette.svelte';
import { handleGlobalKey } from './global-keys';
import MoreMenu from './MoreMenu.svelte';
import ShortcutsDialog from './ShortcutsDialog.svelte';
import { tabMenuItems } from './tab-menu';
import TabBar from './TabBar.svelte';
import { TOOLTIP_DELAY_MS } from './tooltip';
import TopBar from './TopBar.svelte';
import { UiState } from './ui-state.svelte';

beforeAll(() => {
  // The test DOM does no layout, so it has nothing to scroll.
  Element.prototype.scrollIntoView ??= () => undefined;
});

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

let commands: Commands;
let tabs: TabStore;

beforeEach(() => {
  tabs = new TabStore();
  const doc = Document.fromText('notes.md', '# Notes\n');
  tabs.add(doc);
  doc.setTextFromEditor('changed');
  commands = new Commands(fakeCommandContext(tabs).context);
});

const CODES: Record<string, string> = { '=': 'Equal', '-': 'Minus', '?': 'Slash' };
/** Arrow keys are shown as arrows. */
const ARROWS: Record<string, string> = { '←': 'ArrowLeft', '→': 'ArrowRight', '↑': 'ArrowUp', '↓': 'ArrowDown' };

/** The key press that shown keys stand for; modifiers other than the platform's own are refused. */
function pressOf(shown: string): KeyboardEventInit {
  const [, modifiers, shownKey] = /^((?:(?:Ctrl|Alt|Shift)\+)*)(.+)$/.exec(shown) ?? [];
  const key = shownKey && (ARROWS[shownKey] ?? shownKey);
  if (!key || (key.length > 1 && !/^[A-Z][a-zA-Z0-9]+$/.test(key))) throw new Error(`Not keys of this platform: ${shown}`);
  const shift = modifiers.includes('Shift') || key === '?';
  const letter = /^[A-Z]$/.test(key);
  return {
    key: letter ? (shift ? key : key.toLowerCase()) : key,
    code: letter ? `Key${key}` : /^[0-9]$/.test(key) ? `Digit${key}` : (CODES[key] ?? key),
    ctrlKey: modifiers.includes('Ctrl'),
    altKey: modifiers.includes('Alt'),
    shiftKey: shift,
    bubbles: true,
    cancelable: true,
  };
}

/** What the window's key handler does with the shown keys in that mode: a command id or "palette". */
function ranBy(shown: string, mode: ViewMode): string | null {
  const ui = new UiState(tabs);
  ui.mode = mode;
  const ran: string[] = [];
  const event = new KeyboardEvent('keydown', pressOf(shown));
  handleGlobalKey(event, {
    ui,
    commands: {
      map: (press) => mapKey(press, mode),
      isEnabled: () => true,
      run: (id) => ran.push(id) > 0,
    },
  });
  if (ui.overlays.isOpen('palette')) return 'palette';
  // "?" opens the dialog directly, as its command does.
  if (ui.overlays.isOpen('shortcuts')) return 'help.shortcuts';
  return ran[0] ?? null;
}

/** The shown keys run the command, in a mode where the command applies. */
function expectKeysRun(shown: string, id: string) {
  const modes: ViewMode[] = ['read', 'edit', 'split'];
  expect(
    modes.map((mode) => ranBy(shown, mode)),
    `${shown} for ${id}`,
  ).toContain(id);
}

/** The command a shown label belongs to. */
function commandLabelled(label: string) {
  const command = commands.table.find((entry) => entry.label === label);
  if (!command) throw new Error(`No command labelled ${label}`);
  return command;
}

/** Label and shown keys of every item of a drawn list of commands. */
function shownItems(items: Iterable<Element>): { label: string; keys: string | undefined }[] {
  return [...items].map((item) => ({
    label: item.querySelector('.label')!.textContent!,
    keys: item.querySelector('kbd')?.textContent ?? undefined,
  }));
}

test('the keys of every command in the table run that command', () => {
  const withKeys = commands.table.filter((command) => command.shortcut);
  expect(withKeys.length).toBeGreaterThan(15);
  for (const command of withKeys) expectKeysRun(command.shortcut!, command.id);
});

test('the "More actions" menu shows the table’s keys of its commands', async () => {
  const view = render(MoreMenu, { props: { commands, recent: [], anchor: undefined, onClose: () => undefined, onOpenRecent: () => undefined } });
  await tick();
  const items = shownItems(view.container.querySelectorAll('[role=menuitem]'));
  expect(items.find((item) => item.label === 'Open file…')?.keys).toBe('Ctrl+O');
  for (const { label, keys } of items) {
    const command = commandLabelled(label);
    expect(keys, label).toBe(command.shortcut);
    if (keys) expectKeysRun(keys, command.id);
  }
});

test('the tab menu shows the table’s keys of closing and reopening', () => {
  const facts = { openDocuments: 1, isLast: true, hasFile: false, canShowInFolder: true, closedTabs: 1 };
  const shown = tabMenuItems(facts, (id) => commands.shortcut(id)).filter((item) => item.keys);
  const doing: Record<string, string> = { close: 'file.close', reopen: 'tab.reopen' };
  expect(shown.map((item) => [item.label, item.keys])).toEqual([
    ['Close', 'Ctrl+W'],
    ['Reopen closed tab', 'Ctrl+Shift+T'],
  ]);
  for (const item of shown) expectKeysRun(item.keys!, doing[item.action]);
});

test('the palette lists every enabled command with the table’s keys', async () => {
  const enabled = commands.table.filter((command) => command.enabled?.() ?? true);
  const entries = paletteEntries({
    sections: [],
    commands: enabled,
    recent: [],
    activeFileId: null,
    jump: () => undefined,
    runCommand: () => undefined,
    openRecent: () => undefined,
  });
  const view = render(CommandPalette, { props: { entries, documentOpen: true, onClose: () => undefined } });
  await tick();
  const items = shownItems(view.container.querySelectorAll('[role=option]'));
  expect(items.map((item) => item.label)).toEqual(expect.arrayContaining(['Open file…', 'Save all', 'Find in document']));
  for (const { label, keys } of items) {
    const command = commandLabelled(label);
    expect(keys, label).toBe(command.shortcut);
    if (keys) expectKeysRun(keys, command.id);
  }
});

describe('the shortcuts dialog', () => {
  // The rows for commands of the table, by description; the other rows are keys of the tab
  // strip and of the editor, which the key mapping leaves to them.
  const rowsForCommands: Record<string, string[]> = {
    'Open a file': ['file.open'],
    'New document': ['file.new'],
    Save: ['file.save'],
    'Save as': ['file.saveAs'],
    'Save all': ['file.saveAll'],
    'Print or save as PDF': ['file.print'],
    'Next or previous tab': ['tab.next', 'tab.prev'],
    'Go to tab 1–8 (9: last)': Array.from({ length: 9 }, (_, index) => `tab.jump.${index + 1}`),
    'Close tab': ['file.close'],
    'Reopen closed tab': ['tab.reopen'],
    'Go to a section or run a command': ['palette'],
    'Switch between Read and Edit': ['view.edit'],
    'Split view': ['view.split'],
    'Show or hide contents': ['view.outline'],
    'Larger or smaller text': ['read.bigger', 'read.smaller'],
    'Find in page': ['view.find'],
  };
  const otherRows = ['Close a tab', 'Tab menu (on a focused tab)', 'Move the focused tab'];

  /** The keys a row shows, one per command: "A / B" is two, B taking A's modifiers when it has none; "1–9" a range. */
  function keysOfRow(keys: string): string[] {
    const range = /^(.*\+)(\d)–(\d)$/.exec(keys);
    if (range) {
      const [, modifiers, from, to] = range;
      return Array.from({ length: Number(to) - Number(from) + 1 }, (_, index) => `${modifiers}${Number(from) + index}`);
    }
    const [first, second] = keys.split(' / ');
    if (second === undefined) return [first];
    const modifiers = first.slice(0, first.lastIndexOf('+', first.length - 2) + 1);
    return [first, second.includes('+') && second.length > 1 ? second : modifiers + second];
  }

  test('shows the table’s keys, which run the commands of each row', async () => {
    const sections = shortcutSheet((id) => commands.get(id));
    const view = render(ShortcutsDialog, { props: { sections, onClose: () => undefined } });
    await tick();
    const rows = [...view.container.querySelectorAll('.row')].map((row) => ({
      description: row.querySelector('dt')!.textContent!,
      keys: row.querySelector('kbd')!.textContent!,
      section: row.closest('section')!.querySelector('h3')!.textContent,
    }));
    const claimed = rows.filter((row) => row.section !== 'Editing' && !otherRows.includes(row.description));
    expect(claimed.map((row) => row.description)).toEqual(Object.keys(rowsForCommands));
    for (const { description, keys } of claimed) {
      const ids = rowsForCommands[description];
      const shown = keysOfRow(keys);
      expect(shown.length, description).toBe(ids.length);
      ids.forEach((id, index) => {
        if (id !== 'palette' && !id.startsWith('tab.jump.')) expect(shown[index]).toBe(commands.shortcut(id));
        expectKeysRun(shown[index], id);
      });
    }
    expect(rows.find((row) => row.description === 'Save all')?.keys).toBe('Ctrl+Alt+S');
  });
});

describe('tooltips', () => {
  /** The tooltip a control shows once the pointer has rested on it. */
  async function tooltipOf(control: Element): Promise<string> {
    await fireEvent.pointerEnter(control);
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    const text = document.querySelector('[role=tooltip]')?.textContent ?? '';
    await fireEvent.pointerLeave(control);
    return text;
  }

  /** The keys in a tooltip's closing parentheses. */
  const keysIn = (text: string) => /\(([^()]+)\)$/.exec(text)?.[1];

  test.each([
    ['the contents button', '[aria-label=Contents]', 'view.outline'],
    ['Read', '#mode-read', 'view.read'],
    ['Edit', '#mode-edit', 'view.edit'],
    ['Split', '#mode-split', 'view.split'],
    ['Open', '.tool.open', 'file.open'],
    ['Save', '.tool.save', 'file.save'],
    ['the search button', '[aria-label="Search commands and sections"]', 'palette'],
  ])('of %s in the top bar show the keys that run it', async (_name, selector, id) => {
    vi.useFakeTimers();
    const ui = new UiState(tabs);
    const lifecycle = { setMode: async () => undefined, openRecentFile: async () => undefined };
    const view = render(TopBar, { props: { doc: tabs.active, ui, lifecycle, commands, recent: [], outlineVisible: true } });
    const keys = keysIn(await tooltipOf(view.container.querySelector(selector)!));
    expect(keys).toBeDefined();
    if (id !== 'palette') expect(keys).toBe(commands.shortcut(id));
    expectKeysRun(keys!, id);
  });

  test('of a tab’s close button show the keys that close the tab', async () => {
    vi.useFakeTimers();
    const lifecycle = {
      closeTab: async () => undefined,
      newDocument: async () => undefined,
      closeOtherTabs: async () => true,
      closeTabsToTheRight: async () => true,
      closeSavedTabs: async () => true,
      copyFilePath: async () => undefined,
      showInFolder: async () => undefined,
      reopenClosedTab: async () => undefined,
      closedTabs: { count: 0 },
      canShowInFolder: true,
    };
    const view = render(TabBar, { props: { tabs, lifecycle, commands, onActivate: () => undefined } });
    const text = await tooltipOf(view.container.querySelector('.tab-item .close')!);
    expect(text).toBe('Close (Ctrl+W)');
    expectKeysRun(keysIn(text)!, 'file.close');
  });
});
