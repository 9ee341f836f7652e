import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { EditorHandle } from '../editor/editor-handle';
import type { ReaderPane } from '../model/panes';
import { UiState } from './ui-state.svelte';

let tabs: TabStore;
let ui: UiState;

beforeEach(() => {
  vi.useFakeTimers();
  tabs = new TabStore();
  ui = new UiState(tabs);
});
afterEach(() => vi.useRealTimers());

const messages = () => ui.toasts.map((toast) => toast.message);

describe('toasts', () => {
  test('a fourth toast removes the oldest', () => {
    for (const message of ['one', 'two', 'three', 'four']) ui.toast(message);
    expect(messages()).toEqual(['two', 'three', 'four']);
    expect(ui.toasts.map((toast) => toast.id)).toEqual([2, 3, 4]);
  });

  test.each([
    ['info by default after 4200 ms', undefined, undefined, 4200],
    ['success for its own duration', 'success', 2200, 2200],
    ['error asked for 2000 ms stays 7000 ms', 'error', 2000, 7000],
    ['error asked for 9000 ms stays 9000 ms', 'error', 9000, 9000],
  ] as const)('%s', (_name, tone, duration, lasts) => {
    ui.toast('note', tone, duration);
    vi.advanceTimersByTime(lasts - 1);
    expect(messages()).toEqual(['note']);
    vi.advanceTimersByTime(1);
    expect(messages()).toEqual([]);
  });

  test('dismissing removes only that toast, and its timer later changes nothing', () => {
    ui.toast('a');
    ui.toast('b');
    ui.dismissToast(1);
    expect(messages()).toEqual(['b']);
    const list = ui.toasts;
    vi.advanceTimersByTime(100);
    ui.dismissToast(1);
    expect(ui.toasts).toBe(list);
  });
});

describe('ask', () => {
  const question = {
    title: 'Save?',
    body: 'Body',
    buttons: [
      { value: 'save', label: 'Save', variant: 'primary' as const },
      { value: 'cancel', label: 'Cancel', variant: 'plain' as const },
    ],
    cancelValue: 'cancel',
  };

  test('answers the chosen value, with the dialog gone before the caller resumes', async () => {
    const answer = ui.ask(question).then((value) => [value, ui.dialog]);
    expect(ui.dialog?.title).toBe('Save?');
    ui.dialog!.resolve('save');
    expect(await answer).toEqual(['save', null]);
  });

  test('a second question waits for the first to be answered, and neither is answered for the user', async () => {
    const answers: string[] = [];
    const first = ui.ask(question).then((value) => void answers.push(`first:${value}`));
    const second = ui.ask({ ...question, title: 'Again?' }).then((value) => void answers.push(`second:${value}`));
    await Promise.resolve();
    expect(answers).toEqual([]);
    expect(ui.dialog?.title).toBe('Save?');
    ui.dialog!.resolve('save');
    await first;
    expect(ui.dialog?.title).toBe('Again?');
    ui.dialog!.resolve('cancel');
    await second;
    expect(answers).toEqual(['first:save', 'second:cancel']);
    expect(ui.dialog).toBeNull();
  });

  test('answering a question that is no longer shown changes nothing', async () => {
    void ui.ask(question);
    const stale = ui.dialog!;
    stale.resolve('save');
    void ui.ask({ ...question, title: 'Next?' });
    stale.resolve('cancel');
    expect(ui.dialog?.title).toBe('Next?');
  });
});

test('closeOverlays leaves the drawer open', () => {
  Object.assign(ui, { paletteOpen: true, settingsOpen: true, shortcutsOpen: true, aboutOpen: true, menuOpen: true, drawerOpen: true });
  ui.closeOverlays();
  expect([ui.paletteOpen, ui.settingsOpen, ui.shortcutsOpen, ui.aboutOpen, ui.menuOpen, ui.drawerOpen]).toEqual([
    false, false, false, false, false, true,
  ]);
});

test('the mode is the active document’s, or the idle mode without one', () => {
  ui.mode = 'split';
  expect([ui.idleMode, ui.mode]).toEqual(['split', 'split']);
  const doc = Document.fromText('a.md', '');
  tabs.add(doc);
  expect(ui.mode).toBe('read');
  ui.mode = 'edit';
  expect([doc.mode, ui.idleMode]).toEqual(['edit', 'split']);
});

test.each([
  ['read', true, true, 'reader'],
  ['split', true, true, 'reader'],
  ['edit', true, true, 'editor'],
  ['read', false, true, 'editor'],
  ['edit', true, false, null],
] as const)('the primary pane in %s mode (reader %s, editor %s) is the %s', (mode, withReader, withEditor, expected) => {
  const reader = { name: 'reader' } as unknown as ReaderPane;
  const editor = { name: 'editor' } as unknown as EditorHandle;
  ui.mode = mode;
  ui.reader = withReader ? reader : null;
  ui.editor = withEditor ? editor : null;
  expect((ui.primaryPane() as { name?: string } | null)?.name ?? null).toBe(expected);
});
