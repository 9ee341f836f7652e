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

function opened(path: string, text: string | Uint8Array, lastModified = 1000): OpenedFile {
  return { ref: ref(path), bytes: typeof text === 'string' ? encoder.encode(text) : text, lastModified };
}

function change(path: string, kind: FileChange['change']): FileChange {
  return { path, change: kind, size: 1, appendedFrom: null };
}

function setup(autoReload = true) {
  const tabs = new TabStore();
  const { ui, toasts } = fakeUi();
  const disk = new Map<string, { text: string | Uint8Array; modified: number | null }>();
  const calls: string[] = [];
  const platform = {
    platform: 'desktop',
    sameFile: async (a: FileRef, b: FileRef) => a.id === b.id,
    addRecent: async () => undefined,
    lastModified: async (file: FileRef) => disk.get(file.native!)?.modified ?? null,
    read: async (file: FileRef) => {
      calls.push(`read ${file.native}`);
      return opened(file.native!, disk.get(file.native!)!.text, disk.get(file.native!)!.modified!);
    },
    readFrom: async (file: FileRef, offset: number) => {
      calls.push(`read ${file.native} from ${offset}`);
      return opened(file.native!, disk.get(file.native!)!.text).bytes.slice(offset);
    },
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
    calls.length = 0;
    tabs.remove(a.id);
    lifecycle.syncWatches();
    expect(calls.at(-1)).toBe('unwatch /d/a.md');
    settings.value.autoReload = false;
    lifecycle.syncWatches();
    expect(calls).toEqual(['unwatch /d/a.md', 'unwatch /d/b.md']);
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

describe('a file that only grew', () => {
  const grew = (path: string, appendedFrom: number, size: number): FileChange => ({ path, change: 'changed', size, appendedFrom });
  const euro = encoder.encode('€');

  it.each([
    {
      name: 'its clean document gains the new text and only the new bytes are read',
      before: 'line 1\n',
      after: 'line 1\nline 2\n',
      reports: [[7, 14]],
      text: 'line 1\nline 2\n',
      reads: ['read /d/a.log from 6'],
    },
    {
      name: 'a character cut at a report’s end is taken whole with the next',
      before: 'a\n',
      after: new Uint8Array([...encoder.encode('a\nb'), ...euro, ...encoder.encode('c\n')]),
      reports: [[2, 4], [4, 8]],
      text: 'a\nb€c\n',
      reads: ['read /d/a.log from 1', 'read /d/a.log from 2'],
    },
    {
      name: 'the LF of a CR LF pair cut by a report ends the same line',
      before: 'a\r\nb\r',
      after: 'a\r\nb\r\nc\r\n',
      reports: [[5, 9]],
      text: 'a\nb\nc\n',
      reads: ['read /d/a.log from 4'],
    },
    {
      name: 'growth reported from before the text’s end adds what the text lacks',
      before: 'one\nt',
      after: 'one\ntwo\n',
      reports: [[4, 8]],
      text: 'one\ntwo\n',
      reads: ['read /d/a.log from 4'],
    },
    {
      name: 'a file now shorter than the text is read whole',
      before: 'one\ntwo\n',
      after: 'one\n',
      reports: [[2, 4]],
      text: 'one\n',
      reads: ['read /d/a.log'],
    },
    {
      name: 'new bytes that are not UTF-8 are read whole',
      before: 'one\n',
      after: new Uint8Array([...encoder.encode('one\n'), 0xe9, 0x0a]),
      reports: [[4, 6]],
      text: 'one\n\u00e9\n',
      reads: ['read /d/a.log from 3', 'read /d/a.log'],
    },
  ])('$name', async ({ before, after, reports, text, reads }) => {
    const { lifecycle, disk, calls, open } = setup();
    const doc = await open('/d/a.log', before);
    calls.length = 0;
    disk.set('/d/a.log', { text: after, modified: 2000 });
    for (const [from, size] of reports) await lifecycle.fileChanged(grew('/d/a.log', from, size));
    expect(doc.text).toBe(text);
    expect(calls).toEqual(reads);
    expect([doc.dirty, doc.lastModified]).toEqual([false, 2000]);
  });

  it('tells the views only of the added text', async () => {
    const { lifecycle, disk, open } = setup();
    const doc = await open('/d/a.log', 'one\n');
    disk.set('/d/a.log', { text: 'one\ntwo\n', modified: 2000 });
    await lifecycle.fileChanged(grew('/d/a.log', 4, 8));
    expect(doc.lastExternalChange).toEqual({ kind: 'patch', edits: [{ from: 4, to: 4, insert: 'two\n' }] });
    expect(doc.reloadedInPlace).toBe(true);
  });

  it('reads nothing for a document with edits and shows the banner', async () => {
    const { lifecycle, disk, calls, open } = setup();
    const doc = await open('/d/a.log', 'one\n');
    doc.setTextFromEditor('mine');
    calls.length = 0;
    disk.set('/d/a.log', { text: 'one\ntwo\n', modified: 2000 });
    await lifecycle.fileChanged(grew('/d/a.log', 4, 8));
    expect([doc.text, doc.externalChangePending, calls]).toEqual(['mine', true, []]);
  });
});
