import { describe, expect, test } from 'vitest';
import { Document, type ViewMode } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { SettingsStore } from '../settings/settings.svelte';
import { jumpToNextLine, jumpToOutlineEntry, nextLine, toggleContents } from './outline-navigation';
import type { EditorHandle } from '../editor/editor-handle';
import type { ReaderPane, ScrollOptions } from '../model/panes';
import { UiState } from './ui-state.svelte';

// The panes stand where they were last sent; an id sends the reader to line 40.
function setup(mode: ViewMode, at = { readerAt: 0, editorAt: 0 }) {
  const tabs = new TabStore();
  tabs.add(Document.fromText('a.md', ''));
  const ui = new UiState(tabs);
  ui.mode = mode;
  const calls: string[] = [];
  const lines = { reader: at.readerAt, editor: at.editorAt };
  const scroll = (pane: 'reader' | 'editor') => (line: number, options?: ScrollOptions) => {
    lines[pane] = line;
    calls.push(`${pane} line ${line}${options?.smooth ? ' smooth' : ''}${options?.focus ? ' focus' : ''}`);
  };
  ui.reader = {
    topLine: () => lines.reader,
    scrollToLine: scroll('reader'),
    scrollToId: (id: string) => {
      lines.reader = 40;
      calls.push(`reader id ${id}`);
    },
    element: () => null,
    progress: () => 0,
    focus: () => void calls.push('reader focus'),
  } satisfies ReaderPane;
  ui.editor = { topLine: () => lines.editor, scrollToLine: scroll('editor') } as unknown as EditorHandle;
  return { ui, calls };
}

describe('jumping to an entry', () => {
  test.each([
    ['read', ['reader id h-setup', 'reader focus']],
    ['split', ['reader id h-setup', 'editor line 12 smooth', 'reader focus']],
    ['edit', ['editor line 12 smooth focus']],
  ] as const)('in %s mode scrolls the visible panes and gives the keyboard to the one shown for reading', (mode, expected) => {
    const { ui, calls } = setup(mode);
    ui.overlays.toggleDrawer();
    jumpToOutlineEntry(ui, { id: 'h-setup', line: 12 });
    expect(calls).toEqual(expected);
    expect(ui.overlays.drawerOpen).toBe(false);
  });

  test('leaves the place it jumped from for Back', () => {
    const { ui, calls } = setup('read', { readerAt: 4.5, editorAt: 0 });
    jumpToOutlineEntry(ui, { id: 'h-setup', line: 12 });
    calls.length = 0;
    expect(ui.history.back()).toBe(true);
    expect(calls).toEqual(['reader line 4.5']);
  });
});

describe('the next of a list of lines', () => {
  test.each([
    ['no lines', [], 5, null],
    ['the first line past the position', [2, 8, 20], 5, 8],
    ['a line within half a line of the position is passed over', [2, 8, 20], 7.6, 20],
    ['a line just over half a line away is taken', [2, 8, 20], 7.4, 8],
    ['past the last line it wraps to the first', [2, 8, 20], 20, 2],
    ['from the very top the first line after the top', [0, 8], 0, 8],
  ])('%s', (_name, lines, current, expected) => {
    expect(nextLine(lines, current)).toBe(expected);
  });

  test.each([
    ['read', { readerAt: 9, editorAt: 0 }, ['reader line 20 smooth']],
    ['split', { readerAt: 9, editorAt: 0 }, ['reader line 20 smooth', 'editor line 20 smooth']],
    ['edit', { readerAt: 0, editorAt: 9 }, ['editor line 20 smooth']],
  ] as const)('in %s mode it starts from the primary pane and moves the visible ones', (mode, at, expected) => {
    const { ui, calls } = setup(mode, at);
    jumpToNextLine(ui, [3, 20]);
    expect(calls).toEqual(expected);
  });

  test('an empty list moves nothing and leaves no place behind', () => {
    const { ui, calls } = setup('split');
    jumpToNextLine(ui, []);
    expect(calls).toEqual([]);
    expect(ui.history.canGoBack).toBe(false);
  });

  test('leaves the place it jumped from for Back', () => {
    const { ui, calls } = setup('read', { readerAt: 9, editorAt: 0 });
    jumpToNextLine(ui, [3, 20]);
    calls.length = 0;
    expect(ui.history.back()).toBe(true);
    expect(calls).toEqual(['reader line 9']);
  });
});

describe('the contents command', () => {
  test.each([
    ['a wide window hides a shown pane', false, true, false, false, false],
    ['a wide window shows a hidden pane', false, false, false, true, false],
    ['a narrow window opens the drawer, leaving the setting', true, true, false, true, true],
    ['a narrow window closes an open drawer', true, false, true, false, false],
  ])('%s', (_name, narrow, visible, drawerOpen, expectedVisible, expectedDrawer) => {
    const tabs = new TabStore();
    const ui = new UiState(tabs);
    const settings = new SettingsStore(null, null);
    settings.update({ outlineVisible: visible });
    if (drawerOpen) ui.overlays.toggleDrawer();
    toggleContents(ui, settings, narrow);
    expect([settings.value.outlineVisible, ui.overlays.drawerOpen]).toEqual([expectedVisible, expectedDrawer]);
  });
});
