import { describe, expect, it, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { FileChange, FileRef, OpenedFile, PlatformAdapter } from '../platform/types';
import { fakeUi } from './fake-ui';
import { createLifecycle } from './lifecycle';

const encoder = new TextEncoder();

function ref(path: string): FileRef {
  return { id: `path:${path}`, name: path.split('/').pop()!, native: path, writable: true };
}

function opened(path: string, text: string, lastModified = 1000): OpenedFile {
  return { ref: ref(path), bytes: encoder.encode(text), lastModified };
}

function change(path: string, kind: FileChange['change']): FileChange {
  return { path, change: kind, size: 1, appendedFrom: null };
}

function setup(autoReload = true) {
  const tabs = new TabStore();
  const { ui, toasts } = fakeUi();
  const disk = new Map<string, { text: string; modified: number | null }>();
  const calls: string[] = [];
  const platform = {
    platform: 'desktop',
    sameFile: async (a: FileRef, b: FileRef) => a.id === b.id,
    addRecent: async () => undefined,
    lastModified: async (file: FileRef) => disk.get(file.native!)?.modified ?? null,
    read: async (file: FileRef) => opened(file.native!, disk.get(file.native!)!.text, disk.get(file.native!)!.modified!),
    watch: async (file: FileRef) => {
      calls.push(`watch ${file.native}`);
      return true;
    },
    unwatch: (file: FileRef) => void calls.push(`unwatch ${file.native}`),
  } as unknown as PlatformAdapter;
  const settings = { value: { fontSize: 17, autoReload }, update: vi.fn() };
  const lifecycle = createLifecycle({ ui, platform, tabs, settings: settings as never });
  async function open(path: string, text: string): Promise<Document> {
    disk.set(path, { text, modified: 1000 });
    const doc = await lifecycle.openDocument(opened(path, text));
    lifecycle.syncWatches();
    return doc;
  }
  return { lifecycle, tabs, toasts, disk, calls, settings, open };
}

describe('watching open files', () => {
  it('watches each open file once and lets go of it when its tab closes or the setting is turned off', async () => {
    const { lifecycle, tabs, calls, settings, open } = setup();
    const a = await open('/d/a.md', 'a');
    await open('/d/b.md', 'b');
    lifecycle.syncWatches();
    expect(calls).toEqual(['watch /d/a.md', 'watch /d/b.md']);
    tabs.remove(a.id);
    lifecycle.syncWatches();
    expect(calls.at(-1)).toBe('unwatch /d/a.md');
    settings.value.autoReload = false;
    lifecycle.syncWatches();
    expect(calls).toEqual(['watch /d/a.md', 'watch /d/b.md', 'unwatch /d/a.md', 'unwatch /d/b.md']);
  });

  it('watches nothing while the setting is off', async () => {
    const { calls, open } = setup(false);
    await open('/d/a.md', 'a');
    expect(calls).toEqual([]);
  });
});

describe('a reported change', () => {
  it.each([
    ['a clean document is reloaded in place without a toast', false, 'new text', false],
    ['a dirty document keeps its text and shows the banner at once', true, 'mine', true],
  ])('%s', async (_, dirty, text, pending) => {
    const { lifecycle, toasts, disk, open } = setup();
    const doc = await open('/d/a.md', 'old text');
    if (dirty) doc.setTextFromEditor('mine');
    disk.set('/d/a.md', { text: 'new text', modified: 2000 });
    await lifecycle.fileChanged(change('/d/a.md', 'changed'));
    expect([doc.text, doc.externalChangePending]).toEqual([text, pending]);
    expect(toasts).toEqual([]);
  });

  it('leaves a document alone when the file is not newer than its text, as after its own save', async () => {
    const { lifecycle, disk, open } = setup();
    const doc = await open('/d/a.md', 'old');
    disk.set('/d/a.md', { text: 'other', modified: 1000 });
    await lifecycle.fileChanged(change('/d/a.md', 'changed'));
    expect(doc.text).toBe('old');
  });

  it('marks a deleted file, keeps the text, and follows the file when it appears again', async () => {
    const { lifecycle, disk, open } = setup();
    const doc = await open('/d/a.md', 'old');
    disk.delete('/d/a.md');
    await lifecycle.fileChanged(change('/d/a.md', 'deleted'));
    expect([doc.fileMissing, doc.text]).toEqual([true, 'old']);
    disk.set('/d/a.md', { text: 'rewritten', modified: 3000 });
    await lifecycle.fileChanged(change('/d/a.md', 'appeared'));
    expect([doc.fileMissing, doc.text]).toEqual([false, 'rewritten']);
  });

  it('ignores reports about files it does not watch', async () => {
    const { lifecycle, disk, open } = setup(false);
    const doc = await open('/d/a.md', 'old');
    disk.set('/d/a.md', { text: 'new', modified: 2000 });
    await lifecycle.fileChanged(change('/d/a.md', 'changed'));
    expect(doc.text).toBe('old');
  });
});
