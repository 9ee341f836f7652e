import { describe, expect, it, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { UserFacingError } from '../platform/errors';
import type { FileRef, PlatformAdapter } from '../platform/types';
import { DEFAULT_SETTINGS } from '../settings/settings-record';
import { exportDocument, exportFileName } from './export-flow';
import { createFlowContext } from './flow-context';
import { fakeUi } from './fake-ui';

const page: FileRef = { id: 'path:/out/notes.html', name: 'notes.html', native: '/out/notes.html', writable: true };

function setup(
  name: string,
  options: { written?: boolean; exportFile?: PlatformAdapter['exportFile']; exportPage?: () => Promise<string>; platform?: Partial<PlatformAdapter> } = {},
) {
  const tabs = new TabStore();
  const doc = Document.fromText(name, '# Old');
  tabs.add(doc);
  const { ui, toasts } = fakeUi();
  const order: string[] = [];
  ui.flushEditor = () => {
    order.push('flush');
    doc.setTextFromEditor('# Typed');
  };
  const exportFile = vi.fn(options.exportFile ?? (async () => ((options.written ?? true) ? page : null)));
  const exportPage = vi.fn(
    options.exportPage ??
      (async (_name: string, text: string) => {
        order.push(`build ${text}`);
        return `<p>${text}</p>`;
      }),
  );
  const flow = createFlowContext({
    ui,
    platform: { exportFile, canRevealInFolder: true, ...options.platform } as unknown as PlatformAdapter,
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
    expect(toasts.map(({ message, tone }) => [message, tone])).toEqual([['Exported “notes.html”.', 'success']]);
  });

  it('offers to open the page in the browser and to show it in the file manager', async () => {
    const done: string[] = [];
    const { flow, toasts } = setup('notes.md', {
      platform: {
        openExported: async (ref) => void done.push(`open ${ref.native}`),
        revealInFolder: async (ref) => void done.push(`show ${ref.native}`),
      },
    });
    await exportDocument(flow);
    const actions = toasts[0].actions ?? [];
    expect(actions.map((action) => action.label)).toEqual(['Open', 'Show in file manager']);
    for (const action of actions) action.run();
    await vi.waitFor(() => expect(done).toEqual(['open /out/notes.html', 'show /out/notes.html']));
  });

  it.each([
    ['Open', { openExported: () => Promise.reject(new UserFacingError('The page couldn’t be opened in your browser.')) }, 'The page couldn’t be opened in your browser.'],
    ['Show in file manager', { revealInFolder: () => Promise.reject(new Error('no file manager')) }, 'Couldn’t show the file in its folder. no file manager'],
  ])('reports a failed “%s”', async (label, platform, message) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { flow, toasts } = setup('notes.md', { platform });
    await exportDocument(flow);
    toasts[0].actions?.find((action) => action.label === label)?.run();
    await vi.waitFor(() => expect(toasts.slice(1).map(({ message: text, tone }) => [text, tone])).toEqual([[message, 'error']]));
    errors.mockRestore();
  });

  it('offers only to open the page where files can’t be shown in their folder', async () => {
    const { flow, toasts } = setup('notes.md', { platform: { canRevealInFolder: false } });
    await exportDocument(flow);
    expect(toasts[0].actions?.map((action) => action.label)).toEqual(['Open']);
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
