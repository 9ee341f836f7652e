import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { DraftRecord, FileRef, OpenedFile, PlatformAdapter } from '../platform/types';
import { DRAFT_DELAY_MS } from './drafts';
import { createLifecycle } from './lifecycle';
import { fakeUi } from './fake-ui';

const encoder = new TextEncoder();

function opened(path: string, text: string, lastModified = 1000): OpenedFile {
  const ref: FileRef = { id: `path:${path}`, name: path.split('/').pop()!, native: path, writable: true };
  return { ref, bytes: encoder.encode(text), version: { modified: lastModified, size: text.length, identity: null } };
}

function draft(name: string, text: string, extra: Partial<DraftRecord> = {}): DraftRecord {
  return { name, text, eol: 'lf', bom: false, baseModified: null, savedAt: 1, ...extra };
}

function setup(stored: DraftRecord[] = [], answer?: string, files: Record<string, OpenedFile> = {}, storeFails: () => Error | null = () => null) {
  const tabs = new TabStore();
  const saved: DraftRecord[][] = [];
  const platform = {
    platform: 'desktop',
    canSaveInPlace: true,
    sameFile: async (a: FileRef, b: FileRef) => a.id === b.id,
    addRecent: async () => undefined,
    saveDrafts: async (records: readonly DraftRecord[]) => {
      const failure = storeFails();
      if (failure) throw failure;
      saved.push([...records]);
    },
    loadDrafts: async () => stored,
    draftFileOf: (ref: FileRef | null) => ref?.native ?? undefined,
    openDraftFile: async (path: unknown) => (typeof path === 'string' ? (files[path] ?? null) : null),
  } as unknown as PlatformAdapter;
  const { ui, questions } = fakeUi(answer === undefined ? [] : [answer]);
  const toasts: string[] = [];
  ui.toast = (message) => void toasts.push(message);
  const lifecycle = createLifecycle({ ui, platform, tabs, settings: { value: { fontSize: 17 }, update: () => undefined } as never });
  return { lifecycle, tabs, saved, toasts, questions };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('writing drafts', () => {
  it('writes nothing before the recovery offer is settled', async () => {
    const { lifecycle, tabs, saved } = setup();
    const doc = Document.fromText('a.md', 'saved');
    tabs.add(doc);
    doc.setTextFromEditor('edited');
    await lifecycle.writeDrafts();
    expect(saved).toEqual([]);
  });

  it('writes changes made while the offer was pending once it settles', async () => {
    const { lifecycle, tabs, saved } = setup();
    const doc = Document.fromText('a.md', 'saved');
    tabs.add(doc);
    doc.setTextFromEditor('typed before the offer');
    lifecycle.scheduleDrafts();
    await lifecycle.offerRecovery();
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS);
    expect(saved).toEqual([[expect.objectContaining({ text: 'typed before the offer' })]]);
  });

  it('writes the dirty documents 2000 ms after the last change, and clears once they are clean again', async () => {
    const { lifecycle, tabs, saved } = setup();
    await lifecycle.offerRecovery();
    const doc = Document.fromText('a.md', 'saved');
    const other = Document.fromText('b.md', 'clean');
    tabs.add(doc);
    tabs.add(other);
    doc.setTextFromEditor('edited');
    lifecycle.scheduleDrafts();
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS - 1);
    expect(saved).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(saved).toHaveLength(1);
    expect(saved[0]).toEqual([expect.objectContaining({ name: 'a.md', text: 'edited', eol: 'lf', bom: false })]);
    expect(saved[0][0]).not.toHaveProperty('file');

    doc.setTextFromEditor('saved');
    await lifecycle.writeDrafts();
    expect(saved[1]).toEqual([]);
    await lifecycle.writeDrafts();
    expect(saved).toHaveLength(2); // already known empty: no call at all
  });
});

describe('a draft store that cannot be written', () => {
  it('warns once while writes keep failing, and again after one has succeeded', async () => {
    let failure: Error | null = new Error('PermissionDenied|/data/recovery: Read-only file system (os error 30)');
    const { lifecycle, tabs, saved, toasts } = setup([], undefined, {}, () => failure);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await lifecycle.offerRecovery();
    const doc = Document.fromText('a.md', '');
    tabs.add(doc);
    const type = async (text: string) => {
      doc.setTextFromEditor(text);
      await lifecycle.writeDrafts();
    };
    await type('one');
    await type('two');
    const warning = 'Unsaved changes can’t be kept for recovery (Read-only file system). Save your work to keep it.';
    expect(toasts).toEqual([warning]);
    failure = null;
    await type('three');
    expect(saved).toEqual([[expect.objectContaining({ text: 'three' })]]);
    failure = new Error('Other|/data/recovery: No space left on device (os error 28)');
    await type('four');
    expect(toasts).toEqual([warning, 'Unsaved changes can’t be kept for recovery (No space left on device). Save your work to keep it.']);
    expect(doc.text).toBe('four');
  });
});

describe('steady typing', () => {
  it('never puts the write off past 2000 ms after the first unwritten change', async () => {
    const { lifecycle, tabs, saved } = setup();
    await lifecycle.offerRecovery();
    const doc = Document.fromText('a.md', '');
    tabs.add(doc);
    let typed = '';
    for (let key = 0; key < 50; key++) {
      typed += 'x';
      doc.setTextFromEditor(typed);
      lifecycle.scheduleDrafts();
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(saved.map((set) => set[0].text.length)).toEqual([20, 40]);
  });
});

describe('closing the window', () => {
  it('after the user lets the window close, blur and hidden-page writes store nothing again', async () => {
    const { lifecycle, tabs, saved, questions } = setup([], 'discard');
    await lifecycle.offerRecovery();
    const doc = Document.fromText('a.md', 'saved');
    tabs.add(doc);
    doc.setTextFromEditor('edited');
    lifecycle.scheduleDrafts();
    expect(await lifecycle.confirmWindowClose()).toBe(true);
    expect(questions.map((question) => question.title)).toEqual(['Save changes to “a.md”?']);
    expect(saved.at(-1)).toEqual([]);
    await lifecycle.writeDrafts();
    lifecycle.scheduleDrafts();
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS * 2);
    expect(saved.at(-1)).toEqual([]);
  });
});

describe('recovery', () => {
  it('discarding clears the store; Escape recovers', async () => {
    const discarding = setup([draft('a.md', 'x')], 'discard');
    await discarding.lifecycle.offerRecovery();
    expect(discarding.saved).toEqual([[]]);
    expect(discarding.tabs.documents).toHaveLength(0);

    const escaping = setup([draft('a.md', 'x')]);
    await escaping.lifecycle.offerRecovery();
    expect(escaping.questions[0].title).toBe('Recover unsaved changes?');
    expect(escaping.tabs.documents.map((doc) => [doc.name, doc.text, doc.dirty])).toEqual([['a.md', 'x', true]]);
    expect(escaping.toasts).toEqual(['Recovered unsaved changes in 1 document. Save it to keep them.']);
  });

  it('restores untitled drafts first, third, second with the first active', async () => {
    const { lifecycle, tabs, toasts } = setup([draft('1.md', 'one'), draft('2.md', 'two'), draft('3.md', 'three')], 'recover');
    await lifecycle.offerRecovery();
    expect(tabs.documents.map((doc) => doc.name)).toEqual(['1.md', '3.md', '2.md']);
    expect(tabs.active?.name).toBe('1.md');
    expect(toasts).toEqual(['Recovered unsaved changes in 3 documents. Save them to keep them.']);
  });

  it('reuses the tab of a file already open, and flags a file changed since the draft', async () => {
    const file = opened('/d/notes.md', 'on disk now', 5000);
    const { lifecycle, tabs } = setup([draft('notes.md', 'my draft', { file: '/d/notes.md', baseModified: 1000 })], 'recover', { '/d/notes.md': file });
    const launched = await lifecycle.openDocument(file);
    await lifecycle.offerRecovery();
    expect(tabs.documents).toEqual([launched]);
    expect(launched.text).toBe('my draft');
    expect(launched.savedText).toBe('on disk now');
    expect(launched.externalChangePending).toBe(true);
  });

  it('a draft whose file is gone comes back without a file, keeping its line format', async () => {
    const { lifecycle, tabs } = setup([draft('gone.md', 'kept', { file: '/d/gone.md', eol: 'crlf', bom: true })], 'recover');
    await lifecycle.offerRecovery();
    const [doc] = tabs.documents;
    expect([doc.name, doc.ref, doc.text, doc.eol, doc.bom, doc.dirty]).toEqual(['gone.md', null, 'kept', 'crlf', true, true]);
  });
});
