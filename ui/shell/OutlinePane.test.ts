import { fireEvent, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { emptyStats, type DocumentStats, type OutlineEntry } from '../render/render-result';
import { SettingsStore } from '../settings/settings.svelte';
import OutlinePane from './OutlinePane.svelte';
import type { ReaderPane } from '../model/panes';
import { UiState } from './ui-state.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

const book: OutlineEntry[] = [
  ['intro', 'Intro', 1, 2],
  ['setup', 'Setup', 2, 10],
  ['linux', 'Linux', 3, 14],
  ['windows', 'Windows', 3, 20],
  ['usage', 'Usage', 2, 30],
].map(([id, text, level, line]) => ({ id, text, level, line, pseudo: false }) as OutlineEntry);

function setup({ entries = book, stats = null as DocumentStats | null, drawer = false, pending = false } = {}) {
  const tabs = new TabStore();
  const doc = Document.fromText('notes.md', '');
  tabs.add(doc);
  const ui = new UiState(tabs);
  const settings = new SettingsStore(null, null);
  const calls: string[] = [];
  ui.reader = {
    topLine: () => 0,
    scrollToLine: (line) => void calls.push(`line ${line}`),
    scrollToId: (id) => void calls.push(`id ${id}`),
    element: () => null,
    progress: () => 0,
    focus: () => void calls.push('focus'),
  } satisfies ReaderPane;
  const onClose = drawer ? () => void calls.push('close') : undefined;
  const view = render(OutlinePane, { props: { entries, pending, stats, doc, ui, settings, onClose } });
  const filter = () => view.getByRole('searchbox', { name: 'Filter sections' }) as HTMLInputElement;
  const rows = () =>
    [...document.querySelectorAll('[role=treeitem]')].map((row) => {
      const text = row.querySelector('.text')!.textContent!;
      return row.classList.contains('context') ? `(${text})` : text;
    });
  return { doc, ui, settings, calls, view, filter, rows };
}

describe('filtering', () => {
  test('shows the hits under their muted ancestors, ignoring folds, and clearing restores the folds', async () => {
    const { doc, filter, rows } = setup();
    doc.outlineCollapsed = new Set(['setup']);
    flushSync();
    expect(rows()).toEqual(['Intro', 'Setup', 'Usage']);
    await fireEvent.input(filter(), { target: { value: 'win' } });
    expect(rows()).toEqual(['(Intro)', '(Setup)', 'Windows']);
    expect(doc.outlineFilter).toBe('win');
    expect(document.querySelector('.twisty')).toBeNull();
    await fireEvent.input(filter(), { target: { value: '' } });
    expect(rows()).toEqual(['Intro', 'Setup', 'Usage']);
  });

  test.each([
    ['the first hit, not its context', 'win', ['id windows', 'focus']],
    ['the first row without a filter', '', ['id intro', 'focus']],
    ['nothing when nothing matches', 'zebra', []],
  ])('Enter jumps to %s', async (_name, value, expected) => {
    const { filter, calls } = setup();
    await fireEvent.input(filter(), { target: { value } });
    await fireEvent.keyDown(filter(), { key: 'Enter' });
    expect(calls).toEqual(expected);
  });

  test('says so when nothing matches', async () => {
    const { filter, view } = setup();
    await fireEvent.input(filter(), { target: { value: '  zebra ' } });
    expect(view.getByText('No sections match “zebra”.')).toBeTruthy();
  });

  test.each([
    ['a filled field is cleared and the key goes no further', 'win', '', false],
    ['an empty field leaves the key to the window', '', '', true],
  ])('Escape: %s', async (_name, value, after, reachesWindow) => {
    const { filter, doc } = setup();
    await fireEvent.input(filter(), { target: { value } });
    let seen = false;
    const listener = (event: KeyboardEvent) => (seen = event.key === 'Escape' && !event.defaultPrevented);
    window.addEventListener('keydown', listener);
    await fireEvent.keyDown(filter(), { key: 'Escape' });
    window.removeEventListener('keydown', listener);
    expect([doc.outlineFilter, seen]).toEqual([after, reachesWindow]);
  });
});

describe('rows', () => {
  test.each([
    ['above the first heading no row is active', 0, null],
    ['on a heading’s line that row is active', 10, 'Setup'],
    ['between headings the one above is active', 25, 'Windows'],
  ])('%s', (_name, topLine, expected) => {
    const { ui } = setup();
    ui.position.moved(topLine);
    flushSync();
    const active = document.querySelector('[aria-current=location]');
    expect(active?.querySelector('.text')?.textContent ?? null).toBe(expected);
    expect(active?.getAttribute('aria-selected') ?? null).toBe(expected === null ? null : 'true');
  });

  test('a click jumps, gives the reader the keyboard and then closes the drawer', async () => {
    const { view, calls } = setup({ drawer: true });
    await fireEvent.click(view.getByText('Linux'));
    expect(calls).toEqual(['id linux', 'focus', 'close']);
  });

  test('twisties fold one row; the head folds and unfolds all', async () => {
    const { view, rows } = setup();
    await fireEvent.click(view.getByRole('button', { name: 'Collapse Setup' }));
    expect(rows()).toEqual(['Intro', 'Setup', 'Usage']);
    expect(view.getByRole('button', { name: 'Expand Setup' })).toBeTruthy();
    await fireEvent.click(view.getByRole('button', { name: 'Collapse all' }));
    expect(rows()).toEqual(['Intro']);
    await fireEvent.click(view.getByRole('button', { name: 'Expand all' }));
    expect(rows()).toEqual(['Intro', 'Setup', 'Linux', 'Windows', 'Usage']);
  });

  test('levels; Down from the filter, End and Enter on a row; the focused row holds the tab stop', async () => {
    const { filter, calls } = setup();
    const items = [...document.querySelectorAll('[role=treeitem]')];
    expect(items.map((row) => row.getAttribute('aria-level'))).toEqual(['1', '2', '3', '3', '2']);
    await fireEvent.keyDown(filter(), { key: 'ArrowDown' });
    expect(document.activeElement).toBe(items[0]);
    await fireEvent.keyDown(items[0], { key: 'End' });
    expect(document.activeElement).toBe(items[4]);
    expect(items.map((row) => row.getAttribute('tabindex'))).toEqual(['-1', '-1', '-1', '-1', '0']);
    await fireEvent.keyDown(items[4], { key: 'Enter' });
    expect(calls).toEqual(['id usage', 'focus']);
  });

  const long = Array.from({ length: 3_000 }, (_, index) => ({ id: `s${index}`, text: `Section ${index}`, level: 2, line: index * 4, pseudo: false }));

  test('a long outline starts with its first rows and gets the rest in later tasks', async () => {
    const { rows } = setup({ entries: long });
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().length).toBeLessThan(long.length);
    await vi.waitFor(() => expect(rows()).toHaveLength(long.length), { timeout: 60_000, interval: 50 });
    expect(rows().at(-1)).toBe('Section 2999');
  });

  test('End in a long outline reaches its last row before the rest has joined', async () => {
    setup({ entries: long });
    const first = document.querySelector<HTMLElement>('[role=treeitem]')!;
    await fireEvent.keyDown(first, { key: 'End' });
    expect(document.activeElement?.querySelector('.text')?.textContent).toBe('Section 2999');
  });
});

describe('an empty outline', () => {
  test.each([
    [
      'offers bold lines as headings while that is off',
      false,
      'Sections come from lines that start with #. If this file uses bold lines as titles instead, treat bold lines as headings.',
    ],
    ['ends after the first sentence while bold lines count', true, 'Sections come from lines that start with #.'],
  ])('%s', (_name, bold, hint) => {
    const { settings } = setup({ entries: [] });
    settings.update({ boldAsHeadings: bold });
    flushSync();
    expect(document.querySelector('.note p')?.textContent).toBe('No headings in this document.');
    expect(document.querySelector('.hint')?.textContent?.replace(/\s+/g, ' ').trim()).toBe(hint);
  });

  test('is loading, not empty, until the document’s structure arrives', () => {
    setup({ entries: [], pending: true });
    expect(document.querySelector('.note')?.textContent).toBe('Loading the sections…');
  });

  test('keeps its filter field', () => {
    setup({ entries: [] });
    expect(document.querySelector('input[aria-label="Filter sections"]')).not.toBeNull();
  });

  test('the link turns bold headings on', async () => {
    const { settings, view } = setup({ entries: [] });
    await fireEvent.click(view.getByRole('button', { name: 'treat bold lines as headings' }));
    expect(settings.value.boldAsHeadings).toBe(true);
  });
});

describe('element chips', () => {
  test('list chips count, name and jump; the task chip counts what is done', async () => {
    const stats = { ...emptyStats(), codeBlocks: [4, 40], images: [12], tasks: { done: 1, total: 3 } };
    const { view, calls } = setup({ stats });
    const chips = [...document.querySelectorAll('.chips .chip')].map((chip) => [chip.getAttribute('aria-label'), chip.getAttribute('title'), chip.textContent!.trim()]);
    expect(chips).toEqual([
      ['2 code blocks, jump to next', 'Jump to the next code block', '2'],
      ['1 image, jump to next', 'Jump to the next image', '1'],
      [null, 'Completed tasks', '1/3 tasks done'],
    ]);
    await fireEvent.click(view.getByRole('button', { name: '2 code blocks, jump to next' }));
    expect(calls).toEqual(['line 4']);
  });

  test.each([
    ['no statistics', null],
    ['nothing to count', emptyStats()],
  ])('are absent with %s', (_name, stats) => {
    setup({ stats });
    expect(document.querySelector('.chips')).toBeNull();
  });
});
