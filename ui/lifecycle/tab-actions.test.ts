import { describe, expect, it, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { UserFacingError } from '../platform/errors';
import type { FileRef, OpenedFile, PlatformAdapter } from '../platform/types';
import { fakeUi } from './fake-ui';
import { createLifecycle } from './lifecycle';

const encoder = new TextEncoder();

function ref(path: string): FileRef {
  return { id: `path:${path}`, name: path.split('/').pop()!, native: path, writable: true };
}

function opened(path: string, text = 'text'): OpenedFile {
  return { ref: ref(path), bytes: encoder.encode(text), version: { modified: 1000, size: 0, identity: null } };
}

function setup(answers: string[] = [], overrides: Partial<PlatformAdapter> = {}) {
  const tabs = new TabStore();
  const { ui, toasts, questions, clipboard } = fakeUi(answers);
  const scrolled: number[] = [];
  ui.primaryPane = () => ({ topLine: () => 0, scrollToLine: (line) => void scrolled.push(line) });
  const platform = {
    platform: 'desktop',
    canSaveInPlace: true,
    sameFile: async (a: FileRef, b: FileRef) => a.id === b.id,
    addRecent: async () => undefined,
    fileVersion: async () => ({ modified: 1000, size: 0, identity: null }),
    save: async (fileRef: FileRef) => ({ ref: fileRef, version: { modified: 2000, size: 0, identity: null }, downloaded: false }),
    saveAs: async () => null,
    releaseAssets: () => undefined,
    read: async (fileRef: FileRef) => opened(fileRef.native!, `read again: ${fileRef.name}`),
    ...overrides,
  } as unknown as PlatformAdapter;
  const lifecycle = createLifecycle({ ui, platform, tabs, settings: { value: { fontSize: 17 }, update: vi.fn() } as never });
  const open = async (...paths: string[]) => {
    const docs: Document[] = [];
    for (const path of paths) docs.push(await lifecycle.openDocument(opened(path)));
    return docs;
  };
  return { lifecycle, tabs, ui, toasts, questions, clipboard, open, scrolled };
}

const names = (tabs: TabStore) => tabs.documents.map((doc) => doc.name);

describe('closing in groups', () => {
  it.each([
    ['other tabs', (l: ReturnType<typeof setup>['lifecycle'], docs: Document[]) => l.closeOtherTabs(docs[1]), ['b.md']],
    ['tabs to the right', (l: ReturnType<typeof setup>['lifecycle'], docs: Document[]) => l.closeTabsToTheRight(docs[1]), ['a.md', 'b.md']],
    ['tabs to the right of the last', (l: ReturnType<typeof setup>['lifecycle'], docs: Document[]) => l.closeTabsToTheRight(docs[2]), ['a.md', 'b.md', 'c.md']],
  ])('%s', async (_name, close, left) => {
    const { lifecycle, tabs, open } = setup();
    const docs = await open('/d/a.md', '/d/b.md', '/d/c.md');
    expect(await close(lifecycle, docs)).toBe(true);
    expect(names(tabs)).toEqual(left);
  });

  it('saved tabs: dirty ones and ones changed on disk stay, and nothing is asked', async () => {
    const { lifecycle, tabs, open, questions } = setup();
    const [, dirty, changed] = await open('/d/a.md', '/d/b.md', '/d/c.md', '/d/d.md');
    dirty.setTextFromEditor('edited');
    changed.externalChangePending = true;
    await lifecycle.closeSavedTabs();
    expect([names(tabs), questions]).toEqual([['b.md', 'c.md'], []]);
  });

  it('two dirty among three: one question naming both; a cancelled save in "Save all" closes none', async () => {
    const { lifecycle, tabs, questions } = setup(['save'], { saveAs: async () => null });
    const a = await lifecycle.openDocument(opened('/d/a.md'));
    const untitled = Document.fromText('Untitled.md', '');
    tabs.add(untitled);
    const c = await lifecycle.openDocument(opened('/d/c.md'));
    a.setTextFromEditor('edited');
    untitled.setTextFromEditor('new text');
    expect(await lifecycle.closeTabs([a, untitled, c])).toBe(false);
    expect(questions.map((question) => [question.title, question.items])).toEqual([['Save changes to 2 documents?', ['a.md', 'Untitled.md']]]);
    expect(names(tabs)).toEqual(['a.md', 'Untitled.md', 'c.md']);
  });
});

describe('closed-tab history', () => {
  it('reopens the newest first, as it was left, and keeps only the last ten', async () => {
    const { lifecycle, tabs, open } = setup();
    const docs = await open(...Array.from({ length: 11 }, (_, n) => `/d/${n + 1}.md`));
    docs[10].mode = 'split';
    docs[10].topLine = 42;
    for (const doc of docs) await lifecycle.closeTab(doc);
    expect(lifecycle.closedTabs.count).toBe(10);
    await lifecycle.reopenClosedTab();
    expect([tabs.active?.name, tabs.active?.mode, tabs.active?.topLine, tabs.active?.text]).toEqual(['11.md', 'split', 42, 'read again: 11.md']);
    for (let n = 0; n < 9; n++) await lifecycle.reopenClosedTab();
    expect([lifecycle.closedTabs.count, names(tabs)[9]]).toEqual([0, '2.md']);
  });

  it('a reopened tab has its line and mode from the moment it is added, before the panes first draw it', async () => {
    const { lifecycle, tabs, open } = setup();
    const [a] = await open('/d/a.md', '/d/b.md');
    a.mode = 'split';
    a.topLine = 30;
    await lifecycle.closeTab(a);
    const add = tabs.add.bind(tabs);
    const firstDrawn: [string, number][] = [];
    // The views update in a microtask after the tab store changes.
    tabs.add = (doc, options) => {
      queueMicrotask(() => firstDrawn.push([doc.mode, doc.topLine]));
      add(doc, options);
    };
    await lifecycle.reopenClosedTab();
    expect(firstDrawn).toEqual([['split', 30]]);
  });

  it('untitled documents are not kept, and an empty history says so', async () => {
    const { lifecycle, tabs, toasts } = setup();
    const untitled = Document.fromText('Untitled.md', '');
    tabs.add(untitled);
    await lifecycle.closeTab(untitled);
    expect(lifecycle.closedTabs.count).toBe(0);
    await lifecycle.reopenClosedTab();
    expect(toasts).toEqual([{ message: 'There are no closed tabs to reopen.', tone: 'info', duration: 2500 }]);
  });

  it('a file open again meanwhile is activated; clean, it takes the closed mode and line', async () => {
    const { lifecycle, tabs, open, scrolled } = setup();
    const [a] = await open('/d/a.md', '/d/b.md');
    a.mode = 'edit';
    a.topLine = 7;
    await lifecycle.closeTab(a);
    const again = await lifecycle.openDocument(opened('/d/a.md'));
    await open('/d/c.md');
    await lifecycle.reopenClosedTab();
    expect([tabs.active, again.mode, again.topLine, tabs.documents.length, scrolled]).toEqual([again, 'edit', 7, 3, [7]]);
  });

  it('a file that cannot be read is reported and the entry is gone', async () => {
    const { lifecycle, open, toasts } = setup([], {
      read: async () => {
        throw new UserFacingError('“a.md” was moved or deleted.', 'NotFound');
      },
    });
    const [a] = await open('/d/a.md');
    await lifecycle.closeTab(a);
    await lifecycle.reopenClosedTab();
    expect([toasts.map((toast) => toast.message), lifecycle.closedTabs.count]).toEqual([['“a.md” was moved or deleted.'], 0]);
  });
});

describe('the file behind a tab', () => {
  it.each([
    ['copies the path', false, ['/d/a.md'], [{ message: 'File path copied.', tone: 'success', duration: 2000 }]],
    ['says so when the clipboard refuses', true, [], [{ message: 'Couldn’t copy to the clipboard.', tone: 'error', duration: undefined }]],
  ])('%s', async (_name, refuses, copied, shown) => {
    const { lifecycle, ui, open, clipboard, toasts } = setup();
    const [a] = await open('/d/a.md');
    if (refuses) ui.writeClipboard = () => Promise.reject(new Error('denied'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await lifecycle.copyFilePath(a);
    expect([clipboard, toasts]).toEqual([copied, shown]);
  });

  it('copies nothing for a document without a file', async () => {
    const { lifecycle, tabs, clipboard, toasts } = setup();
    const untitled = Document.fromText('Untitled.md', '');
    tabs.add(untitled);
    await lifecycle.copyFilePath(untitled);
    expect([clipboard, toasts]).toEqual([[], []]);
  });

  it('shows the file in the file manager', async () => {
    const revealed: FileRef[] = [];
    const { lifecycle, open, toasts } = setup([], { revealInFolder: async (fileRef: FileRef) => void revealed.push(fileRef) });
    const [a] = await open('/d/a.md');
    await lifecycle.showInFolder(a);
    expect([revealed, toasts]).toEqual([[a.ref], []]);
  });

  it.each([
    ['a user-facing error with its own message', new UserFacingError('This document isn’t saved to a file yet.'), 'This document isn’t saved to a file yet.'],
    ['any other failure after the sentence', new Error('no file manager'), 'Couldn’t show the file in its folder. no file manager'],
  ])('reports %s', async (_name, failure, message) => {
    const { lifecycle, open, toasts } = setup([], {
      revealInFolder: async () => {
        throw failure;
      },
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const [a] = await open('/d/a.md');
    await lifecycle.showInFolder(a);
    expect(toasts).toEqual([{ message, tone: 'error', duration: undefined }]);
  });
});
