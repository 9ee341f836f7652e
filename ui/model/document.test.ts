import { describe, expect, test } from 'vitest';
import type { FileRef, FileVersion, OpenedFile } from '../platform/types';
import { Document, MARKDOWN_RENDER_LIMIT } from './document.svelte';

const ref = (name: string, path = `/docs/${name}`): FileRef => ({ id: `path:${path}`, name, native: path, writable: true });
const at = (modified: number | null): FileVersion => ({ modified, size: 0, identity: null });
const opened = (name: string, bytes: number[] | string, modified: number | null = 100): OpenedFile => ({
  ref: ref(name),
  bytes: typeof bytes === 'string' ? new TextEncoder().encode(bytes) : new Uint8Array(bytes),
  version: at(modified),
});

describe('creating documents', () => {
  test('ids count up and are never reused; the placeholder takes one too', () => {
    const a = Document.fromText('a.md', '');
    const placeholder = Document.placeholder();
    const b = Document.fromText('b.md', '');
    const number = (doc: Document) => Number(doc.id.slice('doc-'.length));
    expect(a.id).toMatch(/^doc-\d+$/);
    expect(number(placeholder)).toBe(number(a) + 1);
    expect(number(b)).toBe(number(a) + 2);
    expect(placeholder.isOpen).toBe(false);
    expect(a.isOpen).toBe(true);
  });

  test('fromText starts clean, without a file, in read mode', () => {
    const doc = Document.fromText('Welcome to Nivra.md', '# Hi\n');
    expect([doc.name, doc.text, doc.savedText, doc.ref, doc.dirty, doc.mode, doc.kind]).toEqual([
      'Welcome to Nivra.md',
      '# Hi\n',
      '# Hi\n',
      null,
      false,
      'read',
      'markdown',
    ]);
    expect(doc.lastExternalChange).toEqual({ kind: 'reset', preserveScroll: false });
  });

  test('fromOpened decodes the bytes and takes the file’s facts', async () => {
    const doc = await Document.fromOpened(opened('a.md', [0xef, 0xbb, 0xbf, 0x61, 0x0d, 0x0a, 0x62], 1234));
    expect([doc.name, doc.text, doc.eol, doc.bom, doc.encoding, doc.encodingChanged, doc.lastModified, doc.dirty]).toEqual([
      'a.md',
      'a\nb',
      'crlf',
      true,
      'utf-8',
      false,
      1234,
      false,
    ]);
    expect(doc.ref?.native).toBe('/docs/a.md');
  });

  test('an XML file is decoded with its declaration', async () => {
    const latin = [...'<?xml version="1.0" encoding="ISO-8859-1"?><a>\u00e9</a>'].map((c) => c.charCodeAt(0));
    const doc = await Document.fromOpened(opened('feed.rss', latin));
    expect([doc.kind, doc.encoding, doc.encodingChanged, doc.text.endsWith('<a>é</a>')]).toEqual(['xml', 'windows-1252', false, true]);
  });

  test('kind follows the name', () => {
    expect(Document.fromText('data.JSON', '').kind).toBe('json');
    expect(Document.fromText('App.csproj', '').kind).toBe('xml');
    expect(Document.fromText('notes.pdf', '').kind).toBe('markdown');
  });
});

describe('revisions', () => {
  test('every new document and every bump takes a larger revision', () => {
    const a = Document.fromText('a.md', '');
    const b = Document.fromText('b.md', '');
    expect(b.revision).toBeGreaterThan(a.revision);
    const before = b.revision;
    a.replaceText('x');
    expect(a.revision).toBeGreaterThan(before);
  });

  test('typing in the editor spends no revision', () => {
    const doc = Document.fromText('a.md', 'a');
    const revision = doc.revision;
    doc.setTextFromEditor('ab');
    expect(doc.revision).toBe(revision);
    expect(doc.dirty).toBe(true);
    doc.setTextFromEditor('a');
    expect(doc.dirty).toBe(false);
  });

  test('replaceText keeps the saved text and the scroll', () => {
    const doc = Document.fromText('a.md', 'a');
    doc.replaceText('b');
    expect([doc.text, doc.savedText, doc.dirty]).toEqual(['b', 'a', true]);
    expect(doc.lastExternalChange).toEqual({ kind: 'reset', preserveScroll: true });
  });
});

describe('load', () => {
  test('replaces the text and file facts but keeps view state', async () => {
    const doc = await Document.fromOpened(opened('a.md', 'one'));
    doc.mode = 'split';
    doc.topLine = 12.5;
    doc.encodingBannerDismissed = true;
    doc.outlineFilter = 'intro';
    doc.externalChangePending = true;
    doc.fileMissing = true;
    doc.setTextFromEditor('edited');
    doc.load(opened('a.md', 'two\r\n', 555), { preserveScroll: true });
    expect([doc.text, doc.savedText, doc.dirty, doc.eol, doc.lastModified, doc.externalChangePending, doc.fileMissing]).toEqual([
      'two\n',
      'two\n',
      false,
      'crlf',
      555,
      false,
      false,
    ]);
    expect([doc.mode, doc.topLine, doc.encodingBannerDismissed, doc.outlineFilter]).toEqual(['split', 12.5, true, 'intro']);
  });

  test.each([
    ['a line added in the middle', 'one\ntwo\nthree\n', 'one\ntwo\nnew\nthree\n', [{ from: 8, to: 8, insert: 'new\n' }]],
    ['a word changed', 'alpha beta gamma', 'alpha BETA gamma', [{ from: 6, to: 10, insert: 'BETA' }]],
    ['lines appended', 'one\n', 'one\ntwo\n', [{ from: 4, to: 4, insert: 'two\n' }]],
    ['repeated text is not counted twice', 'aaaa', 'aa', [{ from: 2, to: 4, insert: '' }]],
    ['unchanged', 'same', 'same', []],
    [
      'changes far apart, with the lines between them kept',
      'a\nb\nc\nd\ne\n',
      'A\nb\nc\nd\ne\nf\n',
      [
        { from: 0, to: 1, insert: 'A' },
        { from: 10, to: 10, insert: 'f\n' },
      ],
    ],
    [
      'lines removed and others added',
      'keep\ngone\nkeep too\nchanged line\nend',
      'keep\nkeep too\nnew\nchanged LINE\nend',
      [
        { from: 5, to: 10, insert: '' },
        { from: 19, to: 31, insert: 'new\nchanged LINE' },
      ],
    ],
  ])('a reload in place names the ranges that changed: %s', async (_, before, after, edits) => {
    const doc = await Document.fromOpened(opened('a.md', before));
    doc.load(opened('a.md', after), { preserveScroll: true });
    expect(doc.lastExternalChange).toEqual({ kind: 'patch', edits });
    let patched = before;
    for (const edit of [...edits].reverse()) patched = patched.slice(0, edit.from) + edit.insert + patched.slice(edit.to);
    expect(patched).toBe(after);
    doc.load(opened('a.md', before));
    expect(doc.lastExternalChange).toEqual({ kind: 'reset', preserveScroll: false });
  });

  test('a text rewritten throughout is one edit from its first difference to its last', async () => {
    const lines = (word: string) => Array.from({ length: 500 }, (_, n) => `${word} ${n}\n`).join('');
    const doc = await Document.fromOpened(opened('a.md', lines('old')));
    doc.load(opened('a.md', lines('new')), { preserveScroll: true });
    // Each line differs in its word; what follows the last word (" 499\n") is the same.
    expect(doc.lastExternalChange).toEqual({ kind: 'patch', edits: [{ from: 0, to: lines('old').length - 5, insert: lines('new').slice(0, -5) }] });
  });
});

describe('markSaved', () => {
  test('a save finishing while the user kept typing leaves the document dirty', async () => {
    const doc = await Document.fromOpened(opened('a.md', [0x61, 0xe9, 0x0a]));
    expect([doc.encoding, doc.encodingChanged]).toEqual(['windows-1252', true]);
    doc.setTextFromEditor('written');
    doc.setTextFromEditor('written, then more');
    const revision = doc.revision;
    doc.markSaved('written', ref('b.md'), at(777));
    expect([doc.savedText, doc.dirty, doc.name, doc.lastModified, doc.encoding, doc.encodingChanged, doc.mixedEol]).toEqual([
      'written',
      true,
      'b.md',
      777,
      'utf-8',
      false,
      false,
    ]);
    expect(doc.revision).toBe(revision);
  });

  test('takes the encoding that was written', () => {
    const doc = Document.fromText('a.xml', '<a/>');
    doc.markSaved('<a/>', ref('a.xml'), at(1), 'utf-16be');
    expect(doc.encoding).toBe('utf-16be');
  });
});

describe('toggleTask', () => {
  test('ticks with a patch change, and ticking back makes the document clean again', () => {
    const doc = Document.fromText('t.md', '# List\n> 1) [ ] quoted\n- [X] done');
    expect(doc.toggleTask(1)).toBe(true);
    expect(doc.text).toBe('# List\n> 1) [x] quoted\n- [X] done');
    expect(doc.lastExternalChange).toEqual({ kind: 'patch', edits: [{ from: 13, to: 14, insert: 'x' }] });
    expect(doc.dirty).toBe(true);
    expect(doc.toggleTask(1)).toBe(true);
    expect(doc.dirty).toBe(false);
    expect(doc.toggleTask(2)).toBe(true);
    expect(doc.text.endsWith('- [ ] done')).toBe(true);
  });

  test('a line that is no task changes nothing', () => {
    const doc = Document.fromText('t.md', '1234567890. [ ] x\n-[ ] y');
    const revision = doc.revision;
    expect(doc.toggleTask(0)).toBe(false);
    expect(doc.toggleTask(1)).toBe(false);
    expect(doc.toggleTask(5)).toBe(false);
    expect(doc.revision).toBe(revision);
    expect(doc.dirty).toBe(false);
  });
});

test('a recovered draft keeps its line format and a kept file its version', () => {
  const doc = Document.fromText('a.md', '');
  doc.setLineFormat('cr', true);
  doc.setVersion(at(42));
  expect([doc.eol, doc.bom, doc.lastModified, doc.version]).toEqual(['cr', true, 42, at(42)]);
});

describe('documents too large to render', () => {
  const huge = 'x'.repeat(MARKDOWN_RENDER_LIMIT + 1);
  test.each([
    ['Markdown at the limit', 'a.md', huge.slice(1), false],
    ['Markdown past the limit', 'a.md', huge, true],
    ['a text file past the limit', 'a.txt', huge, true],
    ['JSON past the limit, which has its own large view', 'a.json', huge, false],
  ])('%s', (_name, name, text, expected) => {
    expect(Document.fromText(name, text).tooLargeToRender).toBe(expected);
  });

  test('are read whatever mode is asked for, and keep the wish for when the text shrinks', () => {
    const doc = Document.fromText('a.md', huge);
    doc.mode = 'split';
    expect(doc.mode).toBe('read');
    doc.replaceText('# Small\n');
    expect(doc.mode).toBe('split');
  });
});

describe('text a growing file added at its end', () => {
  const added = (text: string) => new TextEncoder().encode(text);
  const long = 'x'.repeat(1024 * 1024);
  const log = (text: string) => Document.fromOpened(opened('log.md', text));

  test.each([
    { name: 'a short text', first: 'one\n', heldAsString: true },
    { name: 'a long text', first: long, heldAsString: false },
  ])('$name takes it clean, as a patch at the old end', async ({ first, heldAsString }) => {
    const doc = await log(first);
    expect(doc.appendFromFile(added('two\n'), at(200))).toBe(true);
    expect(doc.appendFromFile(added('three'), at(300))).toBe(true);
    expect([doc.fileBytes, doc.lastModified]).toEqual([first.length + 9, 300]);
    expect(typeof doc.textSlices === 'string').toBe(heldAsString);
    expect([doc.dirty, doc.textLength, doc.textSlices.slice(first.length, first.length + 9)]).toEqual([false, first.length + 9, 'two\nthree']);
    expect(doc.lastExternalChange).toEqual({ kind: 'patch', edits: [{ from: first.length + 4, to: first.length + 4, insert: 'three' }] });
    expect(doc.text).toBe(`${first}two\nthree`);
    expect(doc.savedText).toBe(doc.text);
  });

  test.each([
    { name: 'replacing the text', change: (doc: Document) => doc.replaceText('other') },
    { name: 'typing', change: (doc: Document) => doc.setTextFromEditor('other') },
  ])('a long one held in pieces is dirty again after $name', async ({ change }) => {
    const doc = await log(long);
    doc.appendFromFile(added('end'), at(200));
    change(doc);
    expect([doc.dirty, doc.text, doc.savedText === `${long}end`]).toEqual([true, 'other', true]);
  });

  test('a long one held in pieces is one string again once saved', async () => {
    const doc = await log(long);
    doc.appendFromFile(added('end'), at(200));
    doc.markSaved(doc.text, ref('log.md'), at(300));
    expect([typeof doc.textSlices, doc.dirty, doc.text.length]).toEqual(['string', false, long.length + 3]);
  });

  test.each([
    { name: 'bytes that are not the encoding’s', first: 'caf\u00e9\n', gained: [0x80, 0x41] },
    { name: 'a text whose file is UTF-16', first: '\ufeffa', gained: [0x62, 0x00] },
  ])('$name are refused, leaving the text as it was', async ({ first, gained }) => {
    const bytes = first.startsWith('\ufeff') ? [0xff, 0xfe, 0x61, 0x00] : Array.from(new TextEncoder().encode(first));
    const doc = await Document.fromOpened(opened('log.md', bytes));
    const text = doc.text;
    expect(doc.appendFromFile(new Uint8Array(gained), at(200))).toBe(false);
    expect([doc.text, doc.lastModified]).toEqual([text, 100]);
  });

  test('an LF completing a CR that ended the text is that CR’s break, not a mixed style', async () => {
    const doc = await log('a\r\nb\r');
    expect([doc.eol, doc.mixedEol]).toEqual(['crlf', true]);
    doc.appendFromFile(added('\nc\r\n'), at(200));
    expect([doc.text, doc.eol, doc.mixedEol]).toEqual(['a\nb\nc\n', 'crlf', false]);
  });
});

describe('the edits between versions of the text', () => {
  const apply = (text: string, edits: readonly { from: number; to: number; insert: string }[]) =>
    edits.reduce((out, { from, to, insert }) => out.slice(0, from) + insert + out.slice(to), text);

  test('typing, reloads and toggled tasks are kept as edits that make each version from an earlier one', async () => {
    const doc = await Document.fromOpened(opened('a.md', 'one\n- [ ] task\nthree\n'));
    const texts = [doc.text];
    const start = doc.textVersion;
    doc.setTextFromEditor('one, typed\n- [ ] task\nthree\n', [{ from: 3, to: 3, insert: ', typed' }]);
    texts.push(doc.text);
    doc.toggleTask(1);
    texts.push(doc.text);
    doc.load(opened('a.md', 'zero\none, typed\n- [x] task\nthree, changed\n'), { preserveScroll: true });
    texts.push(doc.text);
    for (let from = 0; from < texts.length; from++) {
      for (let to = from; to < texts.length; to++) {
        expect(apply(texts[from], doc.editsBetween(start + from, start + to) ?? [])).toBe(texts[to]);
      }
    }
  });

  test.each([
    ['typing whose edits are not known', (doc: Document) => doc.setTextFromEditor('other')],
    ['a replacement of the whole text', (doc: Document) => doc.replaceText('other')],
    ['a load that does not keep the scroll', (doc: Document) => doc.load(opened('a.md', 'other'))],
  ])('are forgotten after %s', async (_name, change) => {
    const doc = await Document.fromOpened(opened('a.md', 'one'));
    const before = doc.textVersion;
    change(doc);
    expect(doc.textVersion).toBe(before + 1);
    expect(doc.editsBetween(before, doc.textVersion)).toBeNull();
    expect(doc.editsBetween(doc.textVersion, doc.textVersion)).toEqual([]);
  });
});
