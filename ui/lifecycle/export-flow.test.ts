import { describe, expect, it, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { UserFacingError } from '../platform/errors';
import type { PlatformAdapter } from '../platform/types';
import { DEFAULT_SETTINGS } from '../settings/settings-record';
import { exportDocument, exportFileName } from './export-flow';
import { createFlowContext } from './flow-context';
import { fakeUi } from './fake-ui';

function setup(name: string, options: { written?: boolean; exportFile?: PlatformAdapter['exportFile']; exportPage?: () => Promise<string> } = {}) {
  const tabs = new TabStore();
  const doc = Document.fromText(name, '# Old');
  tabs.add(doc);
  const { ui, toasts } = fakeUi();
  const order: string[] = [];
  ui.flushEditor = () => {
    order.push('flush');
    doc.setTextFromEditor('# Typed');
  };
  const exportFile = vi.fn(options.exportFile ?? (async () => options.written ?? true));
  const exportPage = vi.fn(
    options.exportPage ??
      (async (_name: string, text: string) => {
        order.push(`build ${text}`);
        return `<p>${text}</p>`;
      }),
  );
  const flow = createFlowContext({
    ui,
    platform: { exportFile } as unknown as PlatformAdapter,
    tabs,
    settings: { value: DEFAULT_SETTINGS, update: () => undefined },
    exportPage,
  });
  return { flow, toasts, exportFile, exportPage, order };
}

describe('export file name', () => {
  it.each([
    ['notes.md', 'notes.html'],
    ['.md', 'document.html'],
    ['archive.tar.md', 'archive.tar.html'],
    ['Untitled', 'Untitled.html'],
  ])('%j is exported as %j', (name, fileName) => expect(exportFileName(name)).toBe(fileName));
});

describe('exporting', () => {
  it('flushes the editor, builds the page from the flushed text and writes it as a web page', async () => {
    const { flow, toasts, exportFile, order } = setup('notes.md');
    await exportDocument(flow);
    expect(order).toEqual(['flush', 'build # Typed']);
    const [fileName, bytes, mediaType] = exportFile.mock.calls[0];
    expect([fileName, new TextDecoder().decode(bytes), mediaType]).toEqual(['notes.html', '<p># Typed</p>', 'text/html']);
    expect(toasts).toEqual([{ message: 'Exported “notes.html”.', tone: 'success', duration: 2500 }]);
  });

  it('tells the platform which open files the export must not replace: its own and every other document’s', async () => {
    const { flow, exportFile } = setup('notes.md');
    const refOf = (name: string) => ({ id: `path:/docs/${name}`, name, native: `/docs/${name}`, writable: true });
    flow.tabs.active!.markSaved('# Old', refOf('notes.md'), { modified: 1000, size: 5, identity: null });
    const other = Document.fromText('data.json', '{}');
    other.markSaved('{}', refOf('data.json'), { modified: 1000, size: 2, identity: null });
    flow.tabs.add(other, { activate: false });
    flow.tabs.add(Document.fromText('Untitled', ''), { activate: false });
    await exportDocument(flow);
    expect(exportFile.mock.calls[0][3]).toEqual([refOf('notes.md'), refOf('data.json')]);
  });

  it('says nothing when the user cancels the Save dialog', async () => {
    const { flow, toasts } = setup('notes.md', { written: false });
    await exportDocument(flow);
    expect(toasts).toEqual([]);
  });

  it.each([
    ['a failed build', { exportPage: () => Promise.reject(new Error('offline')) }, 'Couldn’t export the document. offline'],
    [
      'a refused write',
      { exportFile: () => Promise.reject(new UserFacingError('You don’t have permission to change “x.html”.')) },
      'You don’t have permission to change “x.html”.',
    ],
  ])('reports %s as an error', async (_, options, message) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { flow, toasts } = setup('notes.md', options);
    await exportDocument(flow);
    expect(toasts.map((toast) => [toast.message, toast.tone])).toEqual([[message, 'error']]);
    errors.mockRestore();
  });

  it('does nothing for a document that is not Markdown', async () => {
    const { flow, exportPage, exportFile } = setup('data.json');
    await exportDocument(flow);
    expect(exportPage).not.toHaveBeenCalled();
    expect(exportFile).not.toHaveBeenCalled();
  });
});
