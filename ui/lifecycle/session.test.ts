import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { DraftRecord, FileRef, OpenedFile, PlatformAdapter } from '../platform/types';
import { fakeUi } from './fake-ui';
import { createLifecycle } from './lifecycle';
import { SESSION_DELAY_MS } from './session';
import { parseSession, SESSION_KEY, SESSION_TABS_KEPT, sessionOf, type SessionRecord } from './session-record';

const encoder = new TextEncoder();

function opened(path: string, text = `# ${path}\n`): OpenedFile {
  const ref: FileRef = { id: `path:${path}`, name: path.split('/').pop()!, native: path, writable: true };
  return { ref, bytes: encoder.encode(text), version: { modified: 1000, size: text.length, identity: null } };
}

class MemoryStorage {
  items = new Map<string, string>();
  writes = 0;
  constructor(session?: SessionRecord | string) {
    if (session !== undefined) this.items.set(SESSION_KEY, typeof session === 'string' ? session : JSON.stringify(session));
  }
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => {
    this.writes++;
    this.items.set(key, value);
  };
  removeItem = (key: string) => {
    this.writes++;
    this.items.delete(key);
  };
  session = (): SessionRecord | null => {
    const text = this.items.get(SESSION_KEY);
    return text === undefined ? null : JSON.parse(text);
  };
}

function setup(options: { stored?: SessionRecord | string; files?: string[]; reopenDocuments?: boolean; drafts?: DraftRecord[] } = {}) {
  const tabs = new TabStore();
  const storage = new MemoryStorage(options.stored);
  const files = new Map((options.files ?? []).map((path) => [path, opened(path)]));
  const reads: string[] = [];
  const platform = {
    platform: 'desktop',
    sameFile: async (a: FileRef, b: FileRef) => a.id === b.id,
    addRecent: async () => undefined,
    filePath: (ref: FileRef) => ref.native,
    openDraftFile: async (path: unknown) => {
      reads.push(String(path));
      return typeof path === 'string' ? (files.get(path) ?? null) : null;
    },
    loadDrafts: async () => options.drafts ?? [],
    saveDrafts: async () => undefined,
    draftFileOf: (ref: FileRef | null) => ref?.native ?? undefined,
  } as unknown as PlatformAdapter;
  const { ui, toasts, questions } = fakeUi();
  const settings = { value: { reopenDocuments: options.reopenDocuments ?? true }, update: () => undefined };
  const lifecycle = createLifecycle({ ui, platform, tabs, settings: settings as never, sessionStorage: storage });
  const shown = () => tabs.documents.map((doc) => ({ name: doc.name, mode: doc.mode, topLine: doc.topLine, active: doc === tabs.active }));
  return { lifecycle, tabs, storage, toasts, questions, reads, settings, shown };
}

const threeTabs: SessionRecord = {
  tabs: [
    { path: '/docs/a.md', mode: 'read', topLine: 12.5 },
    { path: '/docs/b.md', mode: 'edit', topLine: 40 },
    { path: '/docs/c.json', mode: 'split', topLine: 3 },
  ],
  active: 1,
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the session record', () => {
  it('keeps the file tabs in order with their mode and line, and the active one among them', () => {
    const untitled = Document.fromText('Untitled.md', 'text');
    const a = Document.fromText('a.md', '');
    const b = Document.fromText('b.md', '');
    a.mode = 'split';
    a.topLine = 7.25;
    b.mode = 'edit';
    const paths = new Map<Document, string>([
      [a, '/docs/a.md'],
      [b, '/docs/b.md'],
    ]);
    const pathOf = (doc: Document) => paths.get(doc) ?? null;
    expect(sessionOf([untitled, a, b], b, pathOf)).toEqual({
      tabs: [
        { path: '/docs/a.md', mode: 'split', topLine: 7.25 },
        { path: '/docs/b.md', mode: 'edit', topLine: 0 },
      ],
      active: 1,
    });
    expect(sessionOf([untitled, a, b], untitled, pathOf).active).toBeNull();
  });

  const tab = (path: string, extra: object = {}) => ({ path, mode: 'read', topLine: 0, ...extra });
  test.each([
    ['nothing stored', null, { tabs: [], active: null }],
    ['not JSON', '{"tabs": [', { tabs: [], active: null }],
    ['not an object', '[1, 2]', { tabs: [], active: null }],
    ['tabs not a list', '{"tabs": {}, "active": 0}', { tabs: [], active: null }],
    [
      'unusable tabs dropped, the active index following the kept ones',
      JSON.stringify({ tabs: [null, tab(''), { mode: 'edit' }, tab('/a.md'), tab('/b.md')], active: 4 }),
      { tabs: [tab('/a.md'), tab('/b.md')], active: 1 },
    ],
    [
      'an unknown mode reads, a bad line is the top',
      JSON.stringify({ tabs: [tab('/a.md', { mode: 'zoom', topLine: -3 }), tab('/b.md', { mode: 'split', topLine: '9' })] }),
      { tabs: [tab('/a.md'), tab('/b.md', { mode: 'split' })], active: null },
    ],
    ['an active index naming a dropped tab', JSON.stringify({ tabs: [7, tab('/a.md')], active: 0 }), { tabs: [tab('/a.md')], active: null }],
    ['an active index out of range', JSON.stringify({ tabs: [tab('/a.md')], active: 3 }), { tabs: [tab('/a.md')], active: null }],
  ] as const)('%s', (_name, text, expected) => {
    expect(parseSession(text)).toEqual(expected);
  });

  it(`reads only the first ${SESSION_TABS_KEPT} tabs`, () => {
    const tabs = Array.from({ length: SESSION_TABS_KEPT + 20 }, (_, n) => tab(`/${n}.md`));
    const parsed = parseSession(JSON.stringify({ tabs, active: SESSION_TABS_KEPT + 5 }));
    expect(parsed.tabs).toHaveLength(SESSION_TABS_KEPT);
    expect(parsed.active).toBeNull();
  });
});

describe('reopening the last session', () => {
  it('brings back the tabs in their order, modes and lines, with the active one shown', async () => {
    const { lifecycle, shown, toasts, reads } = setup({ stored: threeTabs, files: ['/docs/a.md', '/docs/b.md', '/docs/c.json'] });
    await lifecycle.reopenSession(Promise.resolve(0));
    expect(reads).toEqual(['/docs/a.md', '/docs/b.md', '/docs/c.json']);
    expect(shown()).toEqual([
      { name: 'a.md', mode: 'read', topLine: 12.5, active: false },
      { name: 'b.md', mode: 'edit', topLine: 40, active: true },
      { name: 'c.json', mode: 'split', topLine: 3, active: false },
    ]);
    expect(toasts).toEqual([]);
  });

  test.each([
    ['one file gone', ['/docs/a.md', '/docs/c.json'], '“b.md” from last time wasn’t reopened: it was moved or deleted, or can’t be opened now.', 'c.json'],
    ['two files gone', ['/docs/b.md'], '“a.md”, “c.json” from last time weren’t reopened: they were moved or deleted, or can’t be opened now.', 'b.md'],
    ['only the first left', ['/docs/a.md'], '“b.md”, “c.json” from last time weren’t reopened: they were moved or deleted, or can’t be opened now.', 'a.md'],
  ])('%s: the others open and one notice names the skipped', async (_name, files, notice, active) => {
    const { lifecycle, tabs, toasts, storage } = setup({ stored: threeTabs, files });
    await lifecycle.reopenSession(Promise.resolve(0));
    expect(tabs.documents.map((doc) => doc.ref?.native)).toEqual(files);
    expect(tabs.active?.name).toBe(active);
    expect(toasts).toEqual([{ message: notice, tone: 'info', duration: 7000 }]);
    // The skipped files are not kept for the start after.
    await vi.advanceTimersByTimeAsync(SESSION_DELAY_MS);
    expect(storage.session()?.tabs.map((tab) => tab.path)).toEqual(files);
  });

  test.each([
    ['files on the command line', Promise.resolve(2), true],
    ['a launch that never said', Promise.resolve(null), true],
    ['the setting off', Promise.resolve(0), false],
  ])('nothing is reopened with %s', async (_name, count, reopenDocuments) => {
    const { lifecycle, tabs, reads, toasts } = setup({ stored: threeTabs, files: ['/docs/a.md'], reopenDocuments });
    await lifecycle.reopenSession(count);
    expect(reads).toEqual([]);
    expect(tabs.documents).toEqual([]);
    expect(toasts).toEqual([]);
  });

  it('with files on the command line, the tabs of this run are kept for the next start', async () => {
    const { lifecycle, tabs, storage } = setup({ stored: threeTabs });
    await lifecycle.reopenSession(Promise.resolve(1));
    await lifecycle.openDocument(opened('/docs/launched.md'));
    lifecycle.scheduleSession();
    await vi.advanceTimersByTimeAsync(SESSION_DELAY_MS);
    expect(storage.session()).toEqual({ tabs: [{ path: '/docs/launched.md', mode: 'read', topLine: 0 }], active: 0 });
    expect(tabs.documents).toHaveLength(1);
  });

  it('a draft of a reopened file goes into its tab, not into a second one', async () => {
    const drafts: DraftRecord[] = [{ name: 'b.md', text: 'unsaved', eol: 'lf', bom: false, file: '/docs/b.md', baseModified: 1000, savedAt: 1 }];
    const { lifecycle, tabs } = setup({ stored: threeTabs, files: ['/docs/a.md', '/docs/b.md', '/docs/c.json'], drafts });
    await lifecycle.reopenSession(Promise.resolve(0));
    await lifecycle.offerRecovery();
    expect(tabs.documents.map((doc) => [doc.name, doc.dirty])).toEqual([
      ['a.md', false],
      ['b.md', true],
      ['c.json', false],
    ]);
  });
});

describe('keeping the session', () => {
  async function ready(options: Parameters<typeof setup>[0] = {}) {
    const context = setup(options);
    await context.lifecycle.reopenSession(Promise.resolve(0));
    await vi.advanceTimersByTimeAsync(SESSION_DELAY_MS);
    return context;
  }

  it('stores nothing before the last session was read', async () => {
    const { lifecycle, tabs, storage } = setup({ stored: threeTabs });
    tabs.add(Document.fromText('Untitled.md', ''));
    lifecycle.scheduleSession();
    await vi.advanceTimersByTimeAsync(SESSION_DELAY_MS);
    lifecycle.writeSession();
    expect(storage.session()).toEqual(threeTabs);
    expect(storage.writes).toBe(0);
  });

  it('stores tab changes once, a moment after the last of them, and leaves an unchanged session alone', async () => {
    const { lifecycle, storage } = await ready();
    const writes = storage.writes;
    await lifecycle.openDocument(opened('/docs/a.md'));
    lifecycle.scheduleSession();
    await vi.advanceTimersByTimeAsync(SESSION_DELAY_MS / 2);
    await lifecycle.openDocument(opened('/docs/b.md'));
    lifecycle.scheduleSession();
    await vi.advanceTimersByTimeAsync(SESSION_DELAY_MS - 1);
    expect(storage.writes).toBe(writes);
    await vi.advanceTimersByTimeAsync(1);
    expect(storage.writes).toBe(writes + 1);
    expect(storage.session()?.tabs.map((tab) => tab.path)).toEqual(['/docs/a.md', '/docs/b.md']);
    lifecycle.writeSession();
    expect(storage.writes).toBe(writes + 1);
  });

  it('closing the window stores where each tab is read at that moment', async () => {
    const { lifecycle, tabs, storage } = await ready();
    const doc = await lifecycle.openDocument(opened('/docs/a.md'));
    tabs.add(Document.fromText('Untitled.md', ''), { activate: false });
    doc.mode = 'split';
    doc.topLine = 31.5;
    expect(await lifecycle.confirmWindowClose()).toBe(true);
    expect(storage.session()).toEqual({ tabs: [{ path: '/docs/a.md', mode: 'split', topLine: 31.5 }], active: 0 });
  });

  it('with the setting off, the stored session is forgotten', async () => {
    const { lifecycle, storage, settings } = await ready({ stored: threeTabs, files: ['/docs/a.md'] });
    settings.value.reopenDocuments = false;
    lifecycle.writeSession();
    expect(storage.session()).toBeNull();
  });
});
