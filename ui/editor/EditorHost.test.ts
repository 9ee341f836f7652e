import { EditorView } from '@codemirror/view';
import { getCM, Vim, type CodeMirrorV } from '@replit/codemirror-vim';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { SettingsStore } from '../settings/settings.svelte';
import type { EditorHandle } from './editor-handle';
import EditorHost from './EditorHost.svelte';

const loading = vi.hoisted(() => ({ fail: false, created: 0, vimLoads: 0, vimLoad: null as Promise<unknown> | null }));
vi.mock('./load-editor', async (importOriginal) => {
  const real = await importOriginal<typeof import('./load-editor')>();
  return {
    ...real,
    loadVimKeys: () => {
      loading.vimLoads += 1;
      loading.vimLoad = real.loadVimKeys();
      return loading.vimLoad;
    },
    loadEditor: async () => {
      if (loading.fail) throw new Error('offline');
      const { SourceEditor } = await real.loadEditor();
      return {
        SourceEditor: class extends SourceEditor {
          constructor(...args: ConstructorParameters<typeof SourceEditor>) {
            super(...args);
            loading.created += 1;
          }
        },
      };
    },
  };
});

// jsdom lays nothing out; the editor's measuring asks text ranges for their boxes.
const emptyRect = { x: 0, y: 0, top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0 } as DOMRect;
Range.prototype.getClientRects ??= () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
Range.prototype.getBoundingClientRect ??= () => emptyRect;

let host: ReturnType<typeof mount> | null = null;
let tabs: TabStore;
let settings: SettingsStore;
let ui: { editor: EditorHandle | null };

beforeEach(() => {
  loading.fail = false;
  loading.created = 0;
  loading.vimLoads = 0;
  tabs = new TabStore();
  settings = new SettingsStore(null, null);
  ui = { editor: null };
});
afterEach(() => {
  if (host) unmount(host);
  host = null;
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

function open(name: string, text: string) {
  const doc = Document.fromText(name, text);
  tabs.add(doc);
  return doc;
}

interface Callbacks {
  onCursor: (line: number, col: number) => void;
  onScroll: (source: 'editor') => void;
  onSave: () => void;
  onVimMode: (mode: string | null) => void;
}

function start(props: Partial<Callbacks> = {}) {
  host = mount(EditorHost, { target: document.body, props: { tabs, settings, ui, ...props } });
  flushSync();
}

// Loading the editor's code takes seconds on a busy machine; the wait is for the editor, not a time.
const LOAD_WAIT = { timeout: 20000 };

async function ready(): Promise<EditorView> {
  await vi.waitFor(() => expect(document.querySelector('.cm-content')).not.toBeNull(), LOAD_WAIT);
  flushSync();
  return EditorView.findFromDOM(document.querySelector('.cm-editor') as HTMLElement)!;
}

const hostElement = () => document.querySelector('.editor-host') as HTMLElement;

describe('loading', () => {
  test('the handle is there at once and harmless until the editor arrives', async () => {
    open('a.md', 'text');
    start();
    expect(document.body.textContent).toContain('Loading editor…');
    const handle = ui.editor!;
    expect(handle.topLine()).toBe(0);
    handle.flush();
    handle.scrollToLine(3);
    handle.focus();
    const view = await ready();
    expect(view.state.doc.toString()).toBe('text');
    expect(document.body.textContent).not.toContain('Loading editor…');
    expect(loading.created).toBe(1);
  });

  test.each([
    ['takes focus asked for while it loaded', false, true],
    ['leaves focus the user put elsewhere meanwhile', true, false],
  ])('the editor %s', async (_name, focusMoves, focused) => {
    open('a.md', 'text');
    const field = document.body.appendChild(document.createElement('input'));
    start();
    ui.editor!.focus();
    if (focusMoves) field.focus();
    const view = await ready();
    expect(view.hasFocus).toBe(focused);
  });

  test('a failed load says so and leaves a handle that does nothing', async () => {
    loading.fail = true;
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    open('a.md', 'text');
    start();
    await vi.waitFor(() => expect(document.querySelector('[role=alert]')).not.toBeNull(), LOAD_WAIT);
    expect(document.querySelector('[role=alert]')?.textContent).toBe('The editor could not be loaded. Restart Nivra to try again.');
    expect(error).toHaveBeenCalled();
    expect(ui.editor!.topLine()).toBe(0);
    ui.editor!.replaceAll('x');
  });
});

describe('following the stores', () => {
  test('typing reaches the document through the handle’s flush', async () => {
    const doc = open('a.md', 'hi');
    start();
    const view = await ready();
    view.dispatch({ changes: { from: 2, insert: '!' } });
    expect(doc.text).toBe('hi');
    ui.editor!.flush();
    expect(doc.text).toBe('hi!');
  });

  test('switching tabs shows the active document', async () => {
    const a = open('a.md', 'first');
    const b = open('b.json', '{}');
    start();
    const view = await ready();
    expect(view.state.doc.toString()).toBe('{}');
    tabs.activate(a.id);
    flushSync();
    expect(view.state.doc.toString()).toBe('first');
    expect(b.editorState).not.toBeNull();
  });

  test('a task ticked elsewhere arrives in the editor', async () => {
    const doc = open('a.md', '- [ ] task');
    start();
    const view = await ready();
    doc.toggleTask(0);
    flushSync();
    expect(view.state.doc.toString()).toBe('- [x] task');
  });

  test('cursor moves are reported', async () => {
    const onCursor = vi.fn();
    open('a.md', 'ab\ncd');
    start({ onCursor });
    const view = await ready();
    view.dispatch({ selection: { anchor: 4 } });
    expect(onCursor).toHaveBeenLastCalledWith(2, 2);
  });

  test('scrolling is reported as the editor’s', async () => {
    const onScroll = vi.fn();
    open('a.md', 'text');
    start({ onScroll });
    const view = await ready();
    view.scrollDOM.dispatchEvent(new Event('scroll'));
    expect(onScroll).toHaveBeenCalledWith('editor');
  });

  test('wrapping, line numbers, spelling and the dark palette follow the settings', async () => {
    open('a.md', 'text');
    start();
    const view = await ready();
    settings.update({ editorWrap: false, editorLineNumbers: true, theme: 'dark', checkSpelling: false });
    flushSync();
    expect(view.contentDOM.getAttribute('spellcheck')).toBe('false');
    expect(view.contentDOM.classList.contains('cm-lineWrapping')).toBe(false);
    expect(view.dom.querySelector('.cm-lineNumbers')).not.toBeNull();
    expect(view.state.facet(EditorView.darkTheme)).toBe(true);
  });

  test('Vim’s keys load only once the setting is on, and come and go with it', async () => {
    const onSave = vi.fn();
    const onVimMode = vi.fn();
    open('a.md', 'text');
    start({ onSave, onVimMode });
    const view = await ready();
    expect(loading.vimLoads).toBe(0);
    expect(getCM(view)).toBeNull();

    settings.update({ vimKeys: true });
    flushSync();
    await vi.waitFor(() => expect(getCM(view)).not.toBeNull(), LOAD_WAIT);
    expect(onVimMode).toHaveBeenLastCalledWith('NORMAL');
    Vim.handleEx(getCM(view) as CodeMirrorV, 'w');
    expect(onSave).toHaveBeenCalledTimes(1);

    settings.update({ vimKeys: false });
    flushSync();
    expect(getCM(view)).toBeNull();
    expect(onVimMode).toHaveBeenLastCalledWith(null);
  });

  test('a Vim load that arrives after the setting went off is dropped', async () => {
    open('a.md', 'text');
    start();
    const view = await ready();
    settings.update({ vimKeys: true });
    flushSync();
    settings.update({ vimKeys: false });
    flushSync();
    await loading.vimLoad;
    // Past every reaction to the load.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(getCM(view)).toBeNull();
  });

  test.each([
    [17, '14.5px'],
    [13, '13px'],
    [26, '23.5px'],
  ])('reading size %i gives the editor %s', (fontSize, expected) => {
    settings.update({ fontSize });
    start();
    expect(hostElement().style.getPropertyValue('--editor-size')).toBe(expected);
  });
});

describe('going away', () => {
  test('typing is written, the state parked and the handle withdrawn', async () => {
    const doc = open('a.md', 'hi');
    start();
    const view = await ready();
    view.dispatch({ changes: { from: 2, insert: '!' } });
    const handle = ui.editor;
    unmount(host!);
    host = null;
    expect(doc.text).toBe('hi!');
    expect(doc.editorState).toMatchObject({ doc: 'hi!' });
    expect(ui.editor).toBeNull();
    handle!.flush();
  });

  test('a handle published by a newer host is left alone', () => {
    open('a.md', 'hi');
    start();
    const newer = { ...ui.editor! };
    ui.editor = newer;
    unmount(host!);
    host = null;
    expect(ui.editor).toBe(newer);
  });

  test('an editor arriving after the host went is never created', async () => {
    open('a.md', 'hi');
    start();
    unmount(host!);
    host = null;
    await new Promise((resolve) => setTimeout(resolve));
    expect(loading.created).toBe(0);
  });
});
