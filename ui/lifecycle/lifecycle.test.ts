import { describe, expect, it, vi } from 'vitest';
import { Document, MARKDOWN_RENDER_LIMIT } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { UserFacingError } from '../platform/errors';
import type { FileRef, FileVersion, OpenBatch, OpenedFile, PlatformAdapter } from '../platform/types';
import { fakeUi } from './fake-ui';
import { createLifecycle, type Lifecycle } from './lifecycle';
import { quotedNames } from './names';

const encoder = new TextEncoder();

function ref(path: string): FileRef {
  return { id: `path:${path}`, name: path.split('/').pop()!, native: path, writable: true };
}

function at(modified: number, identity = '2049:1'): FileVersion {
  return { modified, size: 0, identity };
}

function opened(path: string, text: string, modified = 1000): OpenedFile {
  return { ref: ref(path), bytes: encoder.encode(text), version: at(modified) };
}

function fakePlatform(overrides: Partial<PlatformAdapter> = {}): PlatformAdapter {
  return {
    platform: 'desktop',
    canSaveInPlace: true,
    sameFile: async (a, b) => a.id === b.id,
    addRecent: async () => undefined,
    fileVersion: async () => at(1000),
    save: async (fileRef) => ({ ref: fileRef, version: at(2000), downloaded: false }),
    saveAs: async () => null,
    releaseAssets: () => undefined,
    saveDrafts: async () => undefined,
    filePath: (fileRef) => fileRef.native,
    namePrintFile: async () => undefined,
    ...overrides,
  } as PlatformAdapter;
}

// Stands in for the title the render gives: the first line starting with "# ", else the bare name.
async function firstHeading(name: string, text: string): Promise<string> {
  return /^# (.*)$/m.exec(text)?.[1] ?? name.replace(/\.[^.]+$/, '');
}

function setup(platform: Partial<PlatformAdapter> = {}, answers: string[] = []) {
  const tabs = new TabStore();
  const { ui, toasts, questions } = fakeUi(answers);
  const settings = { value: { fontSize: 17 }, update: vi.fn() };
  const lifecycle = createLifecycle({ ui, platform: fakePlatform(platform), tabs, settings: settings as never, documentTitle: firstHeading });
  return { lifecycle, tabs, ui, toasts, questions, settings };
}

describe('names list', () => {
  it.each([
    [['a'], '“a”'],
    [['a', 'b', 'c'], '“a”, “b”, “c”'],
    [['a', 'b', 'c', 'd', 'e'], '“a”, “b”, “c” and 2 more'],
  ])('%j', (names, expected) => expect(quotedNames(names)).toBe(expected));
});

describe('opening', () => {
  it('shows the first file of a batch and keeps the others in order after it', async () => {
    const { lifecycle, tabs } = setup();
    const existing = Document.fromText('other.md', '');
    tabs.add(existing);
    const batch: OpenBatch = { files: [opened('/d/a.md', 'a'), opened('/d/b.md', 'b'), opened('/d/c.md', 'c')], skipped: [], failed: [] };
    await lifecycle.openBatch(batch);
    expect(tabs.documents.map((doc) => doc.name)).toEqual(['other.md', 'a.md', 'b.md', 'c.md']);
    expect(tabs.active?.name).toBe('a.md');
  });

  it.each([
    ['the same path', '/d/a.md'],
    ['another spelling of the path', '/d/A.md'],
  ])('two overlapping opens of one file under %s give one tab', async (_, second) => {
    const { lifecycle, tabs } = setup({
      sameFile: async (a, b) => {
        await new Promise((resolve) => setTimeout(resolve, 0));
        return a.native?.toLowerCase() === b.native?.toLowerCase();
      },
    });
    await lifecycle.openDocument(opened('/d/other.md', 'o'));
    const [one, two] = await Promise.all([lifecycle.openDocument(opened('/d/a.md', 'a')), lifecycle.openDocument(opened(second, 'a'))]);
    expect(one).toBe(two);
    expect(tabs.documents.map((doc) => doc.name)).toEqual(['other.md', 'a.md']);
  });

  it('sums up skipped and failed files in one toast whose tone says whether anything opened', async () => {
    const { lifecycle, toasts } = setup();
    await lifecycle.openBatch({
      files: [],
      skipped: ['1.png', '2.png', '3.png', '4.png', '5.png'],
      failed: [],
    });
    await lifecycle.openBatch({
      files: [opened('/d/a.md', 'a')],
      skipped: [],
      failed: [
        { name: 'gone.md', error: new UserFacingError('“gone.md” was moved or deleted.') },
        { name: 'odd.md', error: new Error('disk on fire') },
      ],
    });
    expect(toasts).toEqual([
      {
        message: 'Skipped “1.png”, “2.png”, “3.png” and 2 more: Nivra opens Markdown (.md, .txt), JSON, XML and log files.',
        tone: 'error',
        duration: 7000,
      },
      {
        message: '“gone.md” was moved or deleted. Couldn’t open “odd.md”. disk on fire',
        tone: 'info',
        duration: 7000,
      },
    ]);
  });

  it('finds a file that is already open and keeps its edits', async () => {
    const { lifecycle, tabs } = setup();
    const first = await lifecycle.openDocument(opened('/d/a.md', 'disk'));
    first.setTextFromEditor('edited');
    const again = await lifecycle.openDocument(opened('/d/a.md', 'disk, read again'));
    expect(again).toBe(first);
    expect(tabs.documents).toHaveLength(1);
    expect(first.text).toBe('edited');
  });
});

describe('saving', () => {
  it('writes the BOM and line endings the file had and marks the written text saved', async () => {
    const written: Uint8Array[] = [];
    const save = vi.fn(async (fileRef: FileRef, bytes: Uint8Array) => {
      written.push(bytes);
      return { ref: fileRef, version: at(2000), downloaded: false };
    });
    const { lifecycle, toasts } = setup({ save });
    const doc = await lifecycle.openDocument({ ...opened('/d/a.md', ''), bytes: Uint8Array.from([0xef, 0xbb, 0xbf, 0x61, 0x0d, 0x0a]) });
    doc.setTextFromEditor('a\nb\n');
    expect(await lifecycle.saveDocument()).toBe(true);
    expect([...written[0]]).toEqual([0xef, 0xbb, 0xbf, 0x61, 0x0d, 0x0a, 0x62, 0x0d, 0x0a]);
    expect(doc.dirty).toBe(false);
    expect(doc.lastModified).toBe(2000);
    expect(toasts.at(-1)).toEqual({ message: 'Saved “a.md”.', tone: 'success', duration: 2200 });
  });

  it('a clean document has nothing to save, quietly or not', async () => {
    const { lifecycle, toasts } = setup();
    await lifecycle.openDocument(opened('/d/a.md', 'text'));
    expect(await lifecycle.saveDocument(null, true)).toBe(true);
    expect(toasts).toEqual([]);
    expect(await lifecycle.saveDocument()).toBe(true);
    expect(toasts).toEqual([{ message: 'No changes to save.', tone: 'info', duration: 2000 }]);
  });

  it('always tells when mixed line endings were unified', async () => {
    const { lifecycle, toasts } = setup();
    const doc = await lifecycle.openDocument(opened('/d/a.md', 'a\r\nb\r\nc\n'));
    doc.setTextFromEditor('changed\n');
    await lifecycle.saveDocument(null, true);
    expect(toasts).toEqual([{ message: 'Saved “a.md”. Line endings were unified to CRLF.', tone: 'success', duration: 2200 }]);
  });

  it('typing during a save leaves the document dirty', async () => {
    let finish!: () => void;
    const { lifecycle } = setup({
      save: (fileRef) => new Promise((resolve) => (finish = () => resolve({ ref: fileRef, version: at(2000), downloaded: false }))),
    });
    const doc = await lifecycle.openDocument(opened('/d/a.md', 'one'));
    doc.setTextFromEditor('two');
    const saving = lifecycle.saveDocument();
    await vi.waitFor(() => expect(finish).toBeTypeOf('function'));
    doc.setTextFromEditor('three');
    expect(await lifecycle.saveDocument()).toBe(false); // the same document is already being saved
    finish();
    expect(await saving).toBe(true);
    expect(doc.savedText).toBe('two');
    expect(doc.dirty).toBe(true);
  });

  it('a failed save leaves the document dirty and shows the host’s message', async () => {
    const { lifecycle, toasts } = setup({
      save: async () => {
        throw new UserFacingError('“a.md” can’t be saved: it is read-only or you don’t have permission to change it.');
      },
    });
    const doc = await lifecycle.openDocument(opened('/d/a.md', 'one'));
    doc.setTextFromEditor('two');
    expect(await lifecycle.saveDocument()).toBe(false);
    expect(doc.dirty).toBe(true);
    expect(toasts.at(-1)?.message).toBe('“a.md” can’t be saved: it is read-only or you don’t have permission to change it.');
  });

  it('asks before replacing a file another program changed, unless the user kept theirs', async () => {
    const save = vi.fn(async (fileRef: FileRef) => ({ ref: fileRef, version: at(6000), downloaded: false }));
    const { lifecycle, questions } = setup({ fileVersion: async () => at(5000), save }, ['cancel']);
    const doc = await lifecycle.openDocument(opened('/d/a.md', 'one', 1000));
    doc.setTextFromEditor('mine');
    expect(await lifecycle.saveDocument()).toBe(false);
    expect(questions[0].title).toBe('“a.md” changed on disk');
    expect(save).not.toHaveBeenCalled();

    await lifecycle.keepMine();
    expect(await lifecycle.saveDocument()).toBe(true);
    expect(questions).toHaveLength(1);
  });

  it.each([
    ['Untitled.md', 'text', 'Untitled.md'],
    ['Untitled.md', '', 'Untitled.md'],
    ['Untitled.md', 'Intro.\n\n# Feature tour\n', 'Feature tour.md'],
    ['Untitled.md', '# Plans: 2027/2028?\n', 'Plans 2027 2028.md'],
    ['Untitled.md', '# ...\n', 'Untitled.md'],
    ['notes', 'text', 'notes.md'],
    ['data.json', '# not a heading', 'data.json'],
  ])('Save as offers the new document %s holding %j as %s', async (name, text, suggested) => {
    const saveAs = vi.fn(async () => null);
    const { lifecycle, tabs } = setup({ saveAs });
    const doc = Document.fromText(name, text);
    tabs.add(doc);
    expect(await lifecycle.saveDocument()).toBe(false);
    expect(saveAs).toHaveBeenCalledWith(suggested, expect.anything(), null);
  });

  it('Save as offers a saved document under its own name, whatever its heading', async () => {
    const saveAs = vi.fn(async () => null);
    const { lifecycle } = setup({ saveAs });
    await lifecycle.openDocument(opened('/d/features.md', '# Feature tour\n'));
    expect(await lifecycle.saveDocumentAs()).toBe(false);
    expect(saveAs).toHaveBeenCalledWith('features.md', expect.anything(), expect.anything());
  });
});

describe('external changes', () => {
  it('reloads a clean document and raises the banner on a dirty one', async () => {
    const read = vi.fn(async (fileRef: FileRef) => ({ ref: fileRef, bytes: encoder.encode('theirs'), version: at(3000) }));
    const { lifecycle, toasts } = setup({ fileVersion: async () => at(3000), read });
    const clean = await lifecycle.openDocument(opened('/d/clean.md', 'old'));
    const dirty = await lifecycle.openDocument(opened('/d/dirty.md', 'old'));
    dirty.setTextFromEditor('mine');
    await lifecycle.checkExternalChanges();
    expect(clean.text).toBe('theirs');
    expect(dirty.text).toBe('mine');
    expect(dirty.externalChangePending).toBe(true);
    expect(read).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([{ message: '“clean.md” changed on disk and was reloaded.', tone: 'info', duration: 3000 }]);
  });

  it('takes a followed file in without a toast', async () => {
    const read = vi.fn(async (fileRef: FileRef) => ({ ref: fileRef, bytes: encoder.encode('old and more'), version: at(3000) }));
    const { lifecycle, toasts } = setup({ fileVersion: async () => at(3000), read });
    const doc = await lifecycle.openDocument(opened('/d/log.md', 'old'));
    doc.following = true;
    await lifecycle.checkExternalChanges();
    expect(doc.text).toBe('old and more');
    expect(toasts).toEqual([]);
  });
});

describe('another version of a file, older or newer', () => {
  // The document holds the file as of 10:00, size 0, file 2049:1.
  const versions: [string, FileVersion][] = [
    ['a backup renamed over it, an hour older', at(1000 - 3_600_000, '2049:2')],
    ['an older time alone', at(400)],
    ['another file with the same time and size', at(1000, '2049:2')],
    ['another size', { ...at(1000), size: 9 }],
  ];

  it.each(versions)('%s is reloaded into a clean document', async (_name, onDisk) => {
    const read = vi.fn(async (fileRef: FileRef) => ({ ref: fileRef, bytes: encoder.encode('restored'), version: onDisk }));
    const { lifecycle } = setup({ fileVersion: async () => onDisk, read });
    const doc = await lifecycle.openDocument(opened('/d/notes.md', 'draft'));
    await lifecycle.checkExternalChanges();
    expect([doc.text, doc.version]).toEqual(['restored', onDisk]);
  });

  it.each(versions)('%s is asked about before a save writes over it', async (_name, onDisk) => {
    const save = vi.fn(async (fileRef: FileRef) => ({ ref: fileRef, version: at(6000), downloaded: false }));
    const { lifecycle, questions } = setup({ fileVersion: async () => onDisk, save }, ['cancel']);
    const doc = await lifecycle.openDocument(opened('/d/notes.md', 'draft'));
    doc.setTextFromEditor('mine');
    expect(await lifecycle.saveDocument()).toBe(false);
    expect(questions.map((question) => question.title)).toEqual(['“notes.md” changed on disk']);
    expect(save).not.toHaveBeenCalled();
  });

  it('the same version is left alone', async () => {
    const read = vi.fn();
    const { lifecycle } = setup({ fileVersion: async () => at(1000), read });
    await lifecycle.openDocument(opened('/d/notes.md', 'draft'));
    await lifecycle.checkExternalChanges();
    expect(read).not.toHaveBeenCalled();
  });
});

describe('typing while the external check waits on the host', () => {
  it.each(['stat', 'read'] as const)('keys that reach the editor during the %s are kept, and the banner offers their version', async (step) => {
    let pending: string | null = null;
    const typeDuring = (which: typeof step) => {
      if (which === step) pending = 'old and typed';
    };
    const { lifecycle, ui } = setup({
      fileVersion: async () => (typeDuring('stat'), at(3000)),
      read: async (fileRef: FileRef) => (typeDuring('read'), { ref: fileRef, bytes: encoder.encode('theirs'), version: at(3000) }),
    });
    const doc = await lifecycle.openDocument(opened('/d/a.md', 'old'));
    ui.flushEditor = () => {
      if (pending !== null) doc.setTextFromEditor(pending);
      pending = null;
    };
    await lifecycle.checkExternalChanges();
    expect(doc.text).toBe('old and typed');
    expect(doc.externalChangePending).toBe(true);
  });
});

describe('closing', () => {
  it.each([
    ['discard', true, 0],
    ['cancel', false, 1],
  ])('answering %s to the close question', async (answer, closed, left) => {
    const { lifecycle, tabs, questions } = setup({}, [answer]);
    const doc = await lifecycle.openDocument(opened('/d/a.md', 'one'));
    doc.setTextFromEditor('two');
    await lifecycle.closeTab();
    expect(questions[0].title).toBe('Save changes to “a.md”?');
    expect(tabs.documents).toHaveLength(left);
    expect(closed).toBe(left === 0);
  });

  it('the window closes at once without dirty documents and clears the drafts', async () => {
    const saveDrafts = vi.fn(async () => undefined);
    const { lifecycle } = setup({ saveDrafts });
    await lifecycle.openDocument(opened('/d/a.md', 'one'));
    expect(await lifecycle.confirmWindowClose()).toBe(true);
    expect(saveDrafts).toHaveBeenCalledWith([]);
  });
});

describe('typing while a close waits for its save', () => {
  it.each([
    ['closing the tab', ['a.md'], (lifecycle: Lifecycle) => lifecycle.closeTab()],
    ['closing the window', ['a.md'], (lifecycle: Lifecycle) => lifecycle.confirmWindowClose()],
    ['closing the window with two documents', ['a.md', 'b.md'], (lifecycle: Lifecycle) => lifecycle.confirmWindowClose()],
  ])('%s keeps the keys typed during the save and asks again', async (_, files, close) => {
    let pending: string | null = null;
    const saveDrafts = vi.fn(async () => undefined);
    const { lifecycle, tabs, ui, questions } = setup(
      {
        saveDrafts,
        save: async (fileRef) => {
          if (fileRef.name === 'a.md') pending = 'typed during the save';
          return { ref: fileRef, version: at(2000), downloaded: false };
        },
      },
      ['save', 'cancel'],
    );
    const docs = [];
    for (const name of files) docs.push(await lifecycle.openDocument(opened(`/d/${name}`, 'saved')));
    for (const doc of docs) doc.setTextFromEditor('edited');
    const [first] = docs;
    ui.flushEditor = () => {
      if (pending !== null) first.setTextFromEditor(pending);
      pending = null;
    };
    await close(lifecycle);
    expect(questions.map((question) => question.title).at(-1)).toBe('Save changes to “a.md”?');
    expect(questions).toHaveLength(2);
    expect(tabs.documents).toEqual(docs);
    expect([first.text, first.dirty]).toEqual(['typed during the save', true]);
    expect(saveDrafts).not.toHaveBeenCalled();
  });
});

describe('recent list', () => {
  it('a failed removal shows the error and still refreshes the list', async () => {
    const { lifecycle, ui, toasts } = setup({ removeRecent: async () => Promise.reject(new Error('storage full')) });
    const refreshed = vi.fn();
    ui.refreshRecent = refreshed;
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await lifecycle.removeRecentFile('x');
    expect(toasts).toEqual([{ message: 'Couldn’t remove the file from the recent list. storage full', tone: 'error', duration: undefined }]);
    expect(refreshed).toHaveBeenCalledTimes(1);
  });
});

describe('printing', () => {
  it.each(['read', 'edit', 'split'] as const)('in %s mode the last keystrokes are in the document before the dialog opens', async (mode) => {
    const { lifecycle, ui } = setup();
    const doc = await lifecycle.openDocument(opened('/d/a.md', 'old'));
    ui.mode = mode;
    let pending: string | null = 'old and typed';
    ui.flushEditor = () => {
      if (pending !== null) doc.setTextFromEditor(pending);
      pending = null;
    };
    const printed: string[] = [];
    ui.print = () => void printed.push(doc.text);
    await lifecycle.printDocument();
    expect(printed).toEqual(['old and typed']);
  });

  it.each([
    ['a document beside its file', () => opened('/d/features.md', '# Feature tour\n'), 'Feature tour', ['features.pdf', '/d']],
    ['a document without a heading', () => opened('/d/notes.txt', 'Words.'), 'notes', ['notes.pdf', '/d']],
    ['a new document', () => Document.fromText('Untitled.md', '# Plans\n'), 'Plans', ['Untitled.pdf', null]],
  ])('%s is printed under its title, proposing its own name for the PDF and giving it its marks', async (_case, source, title, file) => {
    const named: unknown[][] = [];
    const { lifecycle, ui, tabs } = setup({ namePrintFile: async (fileName, folder, marks) => void named.push([fileName, folder, marks]) });
    const marks = [{ text: title, level: 1, id: 'h-title' }];
    ui.printMarks = () => marks;
    const made = source();
    if (made instanceof Document) tabs.add(made);
    else await lifecycle.openDocument(made);
    const printed: string[] = [];
    ui.print = (printTitle) => void printed.push(printTitle);
    await lifecycle.printDocument();
    expect(printed).toEqual([title]);
    expect(named).toEqual([[...file, marks]]);
  });
});

describe('mode', () => {
  it('keeps the source line at the top across a switch', async () => {
    const { lifecycle, ui } = setup();
    const scrolled: number[] = [];
    ui.primaryPane = () => ({ topLine: () => (ui.mode === 'read' ? 42.5 : 0), scrollToLine: (line) => scrolled.push(line) });
    await lifecycle.setMode('edit');
    expect(ui.mode).toBe('edit');
    expect(scrolled).toEqual([42.5]);
  });

  it('keeps a document too large to render in read mode and says why', async () => {
    const { lifecycle, tabs, ui, toasts } = setup();
    tabs.add(Document.fromText('huge.md', 'x'.repeat(MARKDOWN_RENDER_LIMIT + 1)));
    await lifecycle.setMode('split');
    expect(ui.mode).toBe('read');
    expect(toasts).toEqual([{ message: '“huge.md” is too large to edit here. It is shown as plain text, read-only.', tone: 'info', duration: undefined }]);
  });
});

describe('a log, opened read-only', () => {
  const notice = { message: '“app.log” is a log file: Nivra shows it read-only and never saves it.', tone: 'info', duration: undefined };

  it('is shown read, as plain text, whatever mode is asked for, and says why', async () => {
    const { lifecycle, tabs, ui, toasts } = setup();
    const log = await lifecycle.openDocument(opened('/var/app.log', 'started\n'));
    expect([log.kind, log.readOnly]).toEqual(['log', true]);
    for (const mode of ['edit', 'split'] as const) await lifecycle.setMode(mode);
    expect(ui.mode).toBe('read');
    expect(log.mode).toBe('read');
    expect(toasts).toEqual([notice, notice]);
  });

  it('is never written: Save and Save as only say so, and Save all passes it by', async () => {
    const save = vi.fn(async (fileRef: FileRef) => ({ ref: fileRef, version: at(2000), downloaded: false }));
    const saveAs = vi.fn(async () => null);
    const { lifecycle, tabs, toasts } = setup({ save, saveAs });
    // A log in another encoding would otherwise be offered for conversion.
    const log = await lifecycle.openDocument({ ref: ref('/var/app.log'), bytes: new Uint8Array([0x63, 0x61, 0x66, 0xe9, 0x0a]), version: at(1000) });
    expect(log.encodingChanged).toBe(true);
    expect(await lifecycle.saveDocument(log)).toBe(false);
    expect(await lifecycle.saveDocumentAs(log)).toBe(false);
    expect(toasts).toEqual([notice, notice]);
    toasts.length = 0;
    expect(await lifecycle.saveAll()).toBe(true);
    expect(toasts).toEqual([{ message: 'Everything is saved.', tone: 'info', duration: 2000 }]);
    expect(save).not.toHaveBeenCalled();
    expect(saveAs).not.toHaveBeenCalled();
    expect(tabs.documents).toEqual([log]);
  });

  it('is never kept as a draft', async () => {
    const saveDrafts = vi.fn(async () => undefined);
    const { lifecycle } = setup({ saveDrafts });
    await lifecycle.openDocument(opened('/var/app.log', 'started\n'));
    await lifecycle.writeDrafts();
    expect(saveDrafts.mock.calls.flat(2)).toEqual([]);
  });
});

describe('the Open dialog', () => {
  it('starts in the active document’s folder', async () => {
    const open = vi.fn(async () => ({ files: [], skipped: [], failed: [] }));
    const { lifecycle } = setup({ open });
    await lifecycle.openFromDialog();
    await lifecycle.openDocument(opened('/docs/notes.md', '# Notes'));
    await lifecycle.openFromDialog();
    expect(open.mock.calls).toEqual([[null], [ref('/docs/notes.md')]]);
  });
});
