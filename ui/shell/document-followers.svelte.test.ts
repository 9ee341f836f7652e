import { flushSync, tick } from 'svelte';
import { SvelteMap } from 'svelte/reactivity';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { Document, MARKDOWN_RENDER_LIMIT } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { SettingsStore } from '../settings/settings.svelte';
import { followDocuments } from './document-followers.svelte';

let stop: () => void = () => {};
afterEach(() => stop());

function setup(...docs: Document[]) {
  // What the panes show, as a reactive value the followers read.
  const view = new SvelteMap([['shown', 0]]);
  const releases: number[] = [];
  let followed = 0;
  const keepAtEnd = vi.fn(() => {
    const turn = ++followed;
    return () => releases.push(turn);
  });
  const tabs = new TabStore();
  for (const doc of docs) tabs.add(doc);
  const settings = new SettingsStore(null, null);
  const scheduler = { schedule: vi.fn(), keepOnly: vi.fn() };
  // The watches follow what the sync reads, as the lifecycle's own does: the setting and the open files.
  const syncWatches = vi.fn(() => {
    if (settings.value.autoReload) for (const doc of tabs.documents) void doc.ref;
  });
  const lifecycle = { scheduleDrafts: vi.fn(), scheduleSession: vi.fn(), syncWatches };
  const updateWindowTitle = vi.fn();
  stop = followDocuments({ tabs, settings, scheduler, lifecycle, updateWindowTitle, shown: () => view.get('shown'), keepAtEnd });
  flushSync();
  const calls = () => ({
    title: updateWindowTitle.mock.calls.length,
    renders: scheduler.schedule.mock.calls.map(([request]) => ({ doc: request.doc, text: request.text, immediate: request.immediate })),
    kept: scheduler.keepOnly.mock.calls.length,
    drafts: lifecycle.scheduleDrafts.mock.calls.length,
    session: lifecycle.scheduleSession.mock.calls.length,
    watches: lifecycle.syncWatches.mock.calls.length,
  });
  const clear = () => {
    for (const mock of [updateWindowTitle, scheduler.schedule, scheduler.keepOnly, ...Object.values(lifecycle)]) mock.mockClear();
  };
  const ends = () => ({ followed, releases: [...releases] });
  return { tabs, settings, view, calls, clear, ends };
}

const none = { title: 0, renders: [], kept: 0, drafts: 0, session: 0, watches: 0 };

describe('the document followers', () => {
  test('are each told once at the start', () => {
    const doc = Document.fromText('notes.md', '# Notes');
    const { calls } = setup(doc);
    expect(calls()).toEqual({ title: 1, renders: [{ doc, text: '# Notes', immediate: true }], kept: 1, drafts: 1, session: 1, watches: 1 });
  });

  test('typing in the active document waits for the render delay and restarts the draft timer', () => {
    const doc = Document.fromText('notes.md', '# Notes');
    const { calls, clear } = setup(doc);
    clear();
    doc.setTextFromEditor('# Notes!');
    flushSync();
    expect(calls()).toEqual({ ...none, title: 1, renders: [{ doc, text: '# Notes!', immediate: false }], drafts: 1 });
  });

  test('a reload of the active document renders at once', () => {
    const doc = Document.fromText('notes.md', 'one');
    const { calls, clear } = setup(doc);
    clear();
    doc.replaceText('two');
    flushSync();
    expect(calls().renders).toEqual([{ doc, text: 'two', immediate: true }]);
  });

  test('a render setting renders at once; the watch setting syncs the watches', () => {
    const doc = Document.fromText('notes.md', 'text');
    const { settings, calls, clear } = setup(doc);
    clear();
    settings.update({ renderMath: !settings.value.renderMath });
    flushSync();
    expect(calls().renders).toEqual([{ doc, text: 'text', immediate: true }]);
    clear();
    settings.update({ autoReload: !settings.value.autoReload });
    flushSync();
    expect(calls().watches).toBe(1);
  });

  test.each([
    ['JSON', Document.fromText('data.json', '{}')],
    ['a log', Document.fromText('run.log', 'line')],
    ['Markdown too large to render', Document.fromText('huge.md', 'x'.repeat(MARKDOWN_RENDER_LIMIT + 1))],
  ])('%s is not rendered, but its edits restart the draft timer', (_name, doc) => {
    const { calls, clear } = setup(doc);
    expect(calls().renders).toEqual([]);
    clear();
    doc.replaceText(`${doc.text} `);
    flushSync();
    expect(calls()).toMatchObject({ renders: [], drafts: 1 });
  });

  test('switching and closing tabs render the shown document, keep the session and the render cache', () => {
    const first = Document.fromText('first.md', 'first');
    const second = Document.fromText('second.md', 'second');
    const { tabs, calls, clear } = setup(first, second);
    clear();
    tabs.activate(first.id);
    flushSync();
    expect(calls()).toMatchObject({ title: 1, renders: [{ doc: first, text: 'first', immediate: true }], session: 1 });
    clear();
    tabs.remove(second.id);
    flushSync();
    expect(calls()).toMatchObject({ kept: 1, drafts: 1, session: 1, watches: 1 });
  });

  test('stop ends the following', () => {
    const doc = Document.fromText('notes.md', 'text');
    const { calls, clear } = setup(doc);
    stop();
    clear();
    doc.setTextFromEditor('more');
    flushSync();
    expect(calls()).toEqual(none);
  });
});

describe('following the end', () => {
  test('a followed document is taken to its end once shown, again after each change and new content, and let go when no longer followed', async () => {
    const doc = Document.fromText('run.md', 'one');
    const { view, ends } = setup(doc);
    await tick();
    expect(ends()).toEqual({ followed: 0, releases: [] });
    doc.following = true;
    flushSync();
    await tick();
    expect(ends()).toEqual({ followed: 1, releases: [] });
    doc.replaceText('one\ntwo');
    flushSync();
    await tick();
    expect(ends()).toEqual({ followed: 2, releases: [1] });
    view.set('shown', 1);
    flushSync();
    await tick();
    expect(ends()).toEqual({ followed: 3, releases: [1, 2] });
    doc.following = false;
    flushSync();
    await tick();
    expect(ends()).toEqual({ followed: 3, releases: [1, 2, 3] });
  });

  test('a change that comes before the panes show the last one is not followed twice', async () => {
    const doc = Document.fromText('run.md', 'one');
    doc.following = true;
    const { ends } = setup(doc);
    doc.replaceText('two');
    flushSync();
    await tick();
    expect(ends()).toEqual({ followed: 1, releases: [] });
  });
});
