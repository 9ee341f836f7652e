import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { EditorHandle } from '../editor/editor-handle';
import type { ReaderPane } from '../model/panes';
import { Notices } from './notices.svelte';
import { Overlays } from './overlays.svelte';
import { Questions } from './questions.svelte';
import { UiState } from './ui-state.svelte';

let tabs: TabStore;
let ui: UiState;
let notices: Notices;
let questions: Questions;

beforeEach(() => {
  vi.useFakeTimers();
  tabs = new TabStore();
  ui = new UiState(tabs);
  notices = new Notices();
  questions = new Questions();
});
afterEach(() => vi.useRealTimers());

const messages = () => notices.toasts.map((toast) => toast.message);

describe('toasts', () => {
  test('a fourth toast removes the oldest', () => {
    for (const message of ['one', 'two', 'three', 'four']) notices.toast(message);
    expect(messages()).toEqual(['two', 'three', 'four']);
    expect(notices.toasts.map((toast) => toast.id)).toEqual([2, 3, 4]);
  });

  test.each([
    ['info by default after 4200 ms', undefined, undefined, 4200],
    ['success for its own duration', 'success', 2200, 2200],
    ['error asked for 2000 ms stays 7000 ms', 'error', 2000, 7000],
    ['error asked for 9000 ms stays 9000 ms', 'error', 9000, 9000],
  ] as const)('%s', (_name, tone, duration, lasts) => {
    notices.toast('note', tone, duration);
    vi.advanceTimersByTime(lasts - 1);
    expect(messages()).toEqual(['note']);
    vi.advanceTimersByTime(1);
    expect(messages()).toEqual([]);
  });

  test('dismissing removes only that toast, and its timer later changes nothing', () => {
    notices.toast('a');
    notices.toast('b');
    notices.dismiss(1);
    expect(messages()).toEqual(['b']);
    const list = notices.toasts;
    vi.advanceTimersByTime(100);
    notices.dismiss(1);
    expect(notices.toasts).toBe(list);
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
    const answer = questions.ask(question).then((value) => [value, questions.shown]);
    expect(questions.shown?.title).toBe('Save?');
    questions.shown!.resolve('save');
    expect(await answer).toEqual(['save', null]);
  });

  test('a second question waits for the first to be answered, and neither is answered for the user', async () => {
    const answers: string[] = [];
    const first = questions.ask(question).then((value) => void answers.push(`first:${value}`));
    const second = questions.ask({ ...question, title: 'Again?' }).then((value) => void answers.push(`second:${value}`));
    await Promise.resolve();
    expect(answers).toEqual([]);
    expect(questions.shown?.title).toBe('Save?');
    questions.shown!.resolve('save');
    await first;
    expect(questions.shown?.title).toBe('Again?');
    questions.shown!.resolve('cancel');
    await second;
    expect(answers).toEqual(['first:save', 'second:cancel']);
    expect(questions.shown).toBeNull();
  });

  test('answering a question that is no longer shown changes nothing', async () => {
    void questions.ask(question);
    const stale = questions.shown!;
    stale.resolve('save');
    void questions.ask({ ...question, title: 'Next?' });
    stale.resolve('cancel');
    expect(questions.shown?.title).toBe('Next?');
  });
});

describe('overlays', () => {
  test('opening one closes the other, and closing all leaves the drawer open', () => {
    const overlays = new Overlays();
    overlays.toggleDrawer();
    overlays.show('settings');
    overlays.show('palette');
    expect([overlays.isOpen('settings'), overlays.open]).toEqual([false, 'palette']);
    overlays.close('menu');
    expect(overlays.open).toBe('palette');
    overlays.closeAll();
    expect([overlays.open, overlays.drawerOpen]).toEqual([null, true]);
  });

  test('toggling the open one closes it', () => {
    const overlays = new Overlays();
    overlays.toggle('menu');
    expect(overlays.open).toBe('menu');
    overlays.toggle('menu');
    expect(overlays.open).toBeNull();
  });
});

test('the mode is the active document’s, or the idle mode without one', () => {
  ui.mode = 'split';
  expect(ui.mode).toBe('split');
  const doc = Document.fromText('a.md', '');
  tabs.add(doc);
  expect(ui.mode).toBe('read');
  ui.mode = 'edit';
  tabs.remove(doc.id);
  expect([doc.mode, ui.mode]).toEqual(['edit', 'split']);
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
