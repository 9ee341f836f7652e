import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { checkAsyncProperty } from '../platform/property-check';
import type { FileChange, FileRef, FileVersion, OpenedFile, PlatformAdapter } from '../platform/types';
import { crc32 } from '../text/crc32';
import { fakeUi } from './fake-ui';
import { createLifecycle } from './lifecycle';

const encoder = new TextEncoder();

function ref(path: string): FileRef {
  return { id: `path:${path}`, name: path.split('/').pop()!, native: path, writable: true };
}

function change(path: string, kind: FileChange['change']): FileChange {
  return { path, change: kind };
}

/** A file as the host sees it: its bytes, last-write time and identity. */
interface DiskFile {
  bytes: Uint8Array;
  modified: number | null;
  identity: string;
}

function setup(autoReload = true) {
  const tabs = new TabStore();
  const { ui, toasts } = fakeUi();
  const disk = new Map<string, DiskFile>();
  const calls: string[] = [];
  const versionOf = (file: DiskFile): FileVersion => ({ modified: file.modified, size: file.bytes.length, identity: file.identity });
  const opened = (path: string): OpenedFile => {
    const file = disk.get(path)!;
    return { ref: ref(path), bytes: file.bytes.slice(), version: versionOf(file) };
  };
  // Answers like the host: stat, whole read, and a read of the gained bytes checked against every held byte.
  const platform = {
    platform: 'desktop',
    sameFile: async (a: FileRef, b: FileRef) => a.id === b.id,
    addRecent: async () => undefined,
    fileVersion: async (file: FileRef) => {
      const found = disk.get(file.native!);
      return found ? versionOf(found) : null;
    },
    read: async (file: FileRef) => {
      calls.push(`read ${file.native}`);
      return opened(file.native!);
    },
    readFrom: async (file: FileRef, offset: number, crc: number) => {
      calls.push(`read ${file.native} from ${offset}`);
      const { bytes } = disk.get(file.native!)!;
      return bytes.length >= offset && crc32(bytes.subarray(0, offset)) === crc ? bytes.slice(offset) : null;
    },
    watch: async (file: FileRef) => {
      calls.push(`watch ${file.native}`);
      return true;
    },
    unwatch: (file: FileRef) => void calls.push(`unwatch ${file.native}`),
  } as unknown as PlatformAdapter;
  const settings = { value: { fontSize: 17, autoReload }, update: vi.fn() };
  const lifecycle = createLifecycle({ ui, platform, tabs, settings: settings as never });
  let clock = 1000;
  /** Another program writes the file in place: a later time, the same identity unless given. */
  function write(path: string, content: string | Uint8Array, modified = (clock += 1000), identity = disk.get(path)?.identity ?? '2049:1'): void {
    disk.set(path, { bytes: typeof content === 'string' ? encoder.encode(content) : content, modified, identity });
  }
  async function open(path: string, content: string | Uint8Array): Promise<Document> {
    write(path, content);
    const doc = await lifecycle.openDocument(opened(path));
    lifecycle.syncWatches();
    return doc;
  }
  return { lifecycle, tabs, toasts, disk, calls, settings, write, open };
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
    const { lifecycle, toasts, write, open } = setup();
    const doc = await open('/d/a.md', 'old text');
    if (dirty) doc.setTextFromEditor('mine');
    write('/d/a.md', 'new text');
    await lifecycle.fileChanged(change('/d/a.md', 'changed'));
    expect([doc.text, doc.externalChangePending]).toEqual([text, pending]);
    expect(toasts).toEqual([]);
  });

  it('reads nothing when the file is still the version its text is based on, as after its own save', async () => {
    const { lifecycle, calls, open } = setup();
    const doc = await open('/d/a.md', 'old');
    calls.length = 0;
    await lifecycle.fileChanged(change('/d/a.md', 'changed'));
    expect([doc.text, calls]).toEqual(['old', []]);
  });

  it('takes in an older version put back over the file, and a save then asks before writing over it', async () => {
    const { lifecycle, tabs, write, open } = setup();
    const doc = await open('/d/notes.md', 'restored from backup');
    write('/d/notes.md', 'edited today');
    await lifecycle.fileChanged(change('/d/notes.md', 'changed'));
    expect(doc.text).toBe('edited today');
    // A backup renamed over it: another file, its time an hour back.
    write('/d/notes.md', 'restored from backup', 1000 - 3_600_000, '2049:7');
    await lifecycle.fileChanged(change('/d/notes.md', 'changed'));
    expect([doc.text, doc.dirty]).toEqual(['restored from backup', false]);
    expect(tabs.active).toBe(doc);
  });

  it('marks a deleted file, keeps the text, and follows the file when it appears again', async () => {
    const { lifecycle, disk, write, open } = setup();
    const doc = await open('/d/a.md', 'old');
    disk.delete('/d/a.md');
    await lifecycle.fileChanged(change('/d/a.md', 'deleted'));
    expect([doc.fileMissing, doc.text]).toEqual([true, 'old']);
    write('/d/a.md', 'rewritten', 3000, '2049:2');
    await lifecycle.fileChanged(change('/d/a.md', 'appeared'));
    expect([doc.fileMissing, doc.text]).toEqual([false, 'rewritten']);
  });

  it('ignores reports about files it does not watch', async () => {
    const { lifecycle, write, open } = setup(false);
    const doc = await open('/d/a.md', 'old');
    write('/d/a.md', 'new');
    await lifecycle.fileChanged(change('/d/a.md', 'changed'));
    expect(doc.text).toBe('old');
  });
});

describe('a file that only grew', () => {
  const euro = encoder.encode('€');
  const bytes = (...parts: (string | number[])[]) => new Uint8Array(parts.flatMap((part) => (typeof part === 'string' ? [...encoder.encode(part)] : part)));

  it.each([
    {
      name: 'its clean document gains the new text and only the new bytes are read',
      before: 'line 1\n',
      writes: ['line 1\nline 2\n'],
      text: 'line 1\nline 2\n',
      reads: ['read /d/a.log from 7'],
    },
    {
      name: 'a character cut at a report’s end is taken whole with the next',
      before: 'a\n',
      writes: [bytes('a\nb', [euro[0]]), bytes('a\nb', [...euro], 'c\n')],
      text: 'a\nb€c\n',
      reads: ['read /d/a.log from 2', 'read /d/a.log from 3'],
    },
    {
      name: 'opened ASCII but for a cut last byte, it is kept as it stands and the next change is read whole',
      before: bytes('a\n', [euro[0]]),
      writes: [bytes('a\n', [...euro], '\n')],
      text: 'a\n€\n',
      reads: ['read /d/a.log'],
    },
    {
      name: 'the LF of a CR LF pair cut by a report ends the same line, in the file’s one style',
      before: 'a\r\nb\r',
      writes: ['a\r\nb\r\nc\r\n'],
      text: 'a\nb\nc\n',
      reads: ['read /d/a.log from 5'],
    },
    {
      name: 'a file now shorter than the text is read whole',
      before: 'one\ntwo\n',
      writes: ['one\n'],
      text: 'one\n',
      reads: ['read /d/a.log'],
    },
    {
      name: 'new bytes that are not UTF-8 are read whole',
      before: 'one\n',
      writes: [bytes('one\n', [0xe9], '\n')],
      text: 'one\n\u00e9\n',
      reads: ['read /d/a.log from 4', 'read /d/a.log'],
    },
    {
      name: 'a file grown with an edit 100 KB before its old end is read whole',
      before: `# Draft title\n${'body text\n'.repeat(10_000)}`,
      writes: [`# Final title\n${'body text\n'.repeat(10_000)}\nA paragraph added at the end.\n`],
      text: `# Final title\n${'body text\n'.repeat(10_000)}\nA paragraph added at the end.\n`,
      reads: ['read /d/a.log from 100014', 'read /d/a.log'],
    },
  ])('$name', async ({ before, writes, text, reads }) => {
    const { lifecycle, disk, calls, write, open } = setup();
    const doc = await open('/d/a.log', before);
    calls.length = 0;
    for (const content of writes) {
      write('/d/a.log', content);
      await lifecycle.fileChanged(change('/d/a.log', 'changed'));
    }
    expect(doc.text).toBe(text);
    expect(calls).toEqual(reads);
    expect([doc.dirty, doc.mixedEol, doc.lastModified]).toEqual([false, false, disk.get('/d/a.log')!.modified]);
  });

  it('a report taken after the file was rewritten takes the rewrite whole, and so does every later look', async () => {
    const { lifecycle, calls, write, open } = setup();
    const doc = await open('/d/a.log', 'one\n');
    write('/d/a.log', 'one\ntwo\n');
    const appended = change('/d/a.log', 'changed');
    // Rewritten before the report of the append is taken; the rewrite's own report follows.
    write('/d/a.log', 'ONE\ntwo\nthree\n');
    calls.length = 0;
    await Promise.all([lifecycle.fileChanged(appended), lifecycle.fileChanged(change('/d/a.log', 'changed'))]);
    expect(doc.text).toBe('ONE\ntwo\nthree\n');
    expect(calls).toEqual(['read /d/a.log from 4', 'read /d/a.log']);
    await lifecycle.checkExternalChanges();
    expect(doc.text).toBe('ONE\ntwo\nthree\n');
  });

  it('tells the views only of the added text', async () => {
    const { lifecycle, write, open } = setup();
    const doc = await open('/d/a.log', 'one\n');
    write('/d/a.log', 'one\ntwo\n');
    await lifecycle.fileChanged(change('/d/a.log', 'changed'));
    expect(doc.lastExternalChange).toEqual({ kind: 'patch', edits: [{ from: 4, to: 4, insert: 'two\n' }] });
    expect(doc.reloadedInPlace).toBe(true);
  });

  it('reads nothing for a document with edits and shows the banner', async () => {
    const { lifecycle, calls, write, open } = setup();
    const doc = await open('/d/a.log', 'one\n');
    doc.setTextFromEditor('mine');
    calls.length = 0;
    write('/d/a.log', 'one\ntwo\n');
    await lifecycle.fileChanged(change('/d/a.log', 'changed'));
    expect([doc.text, doc.externalChangePending, calls]).toEqual(['mine', true, []]);
  });

  it('taken piece by piece gives what reading the whole file gives', async () => {
    // Pieces that cut characters of two, three and four bytes and CR LF pairs at random places.
    const piece = fc.constantFrom('a', 'Zz ', 'é', '€', '😀', '\r', '\n', '\r\n', '\r\n\r\n', '\u00a0');
    const file = fc.tuple(fc.boolean(), fc.array(piece, { minLength: 1, maxLength: 40 })).map(([bom, pieces]) => bytes(bom ? [0xef, 0xbb, 0xbf] : [], pieces.join('')));
    const cuts = fc.array(fc.double({ min: 0, max: 1, noNaN: true }), { minLength: 1, maxLength: 6 });
    await checkAsyncProperty(
      fc.asyncProperty(file, cuts, async (all, fractions) => {
        const ends = [...new Set(fractions.map((f) => Math.floor(f * all.length)))].sort((a, b) => a - b).filter((end) => end > 0);
        const { lifecycle, calls, write, open } = setup();
        const doc = await open('/d/a.log', all.subarray(0, ends[0] ?? all.length));
        const heldAtFirst = doc.fileBytes;
        for (const end of [...ends.slice(1), all.length]) {
          write('/d/a.log', all.subarray(0, end));
          await lifecycle.fileChanged(change('/d/a.log', 'changed'));
        }
        const whole = await Document.fromOpened({ ref: ref('/d/a.log'), bytes: all, version: null });
        const facts = (d: Document) => [d.text, d.eol, d.mixedEol, d.bom, d.encoding, d.encodingChanged, d.fileBytes, d.fileCrc];
        expect(facts(doc)).toEqual(facts(whole));
        // Only a document that held nothing yet, a mark or a character cut short, is read whole.
        if (heldAtFirst) expect(calls.filter((call) => call === 'read /d/a.log')).toEqual([]);
      }),
      300,
    );
  });
});
