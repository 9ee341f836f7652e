import { getCM, Vim, type CodeMirrorV } from '@replit/codemirror-vim';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { SourceEditor } from './source-editor';
import { modeName, vimKeys } from './vim-keys';

// jsdom lays nothing out; Vim's line motions ask text ranges for their boxes.
const emptyRect = { x: 0, y: 0, top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0 } as DOMRect;
Range.prototype.getClientRects ??= () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
Range.prototype.getBoundingClientRect ??= () => emptyRect;

const editors: SourceEditor[] = [];
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  document.body.innerHTML = '';
});

function create(text: string) {
  const parent = document.createElement('div');
  document.body.append(parent);
  const editor = new SourceEditor({ parent, text, wrap: true, lineNumbers: false });
  editors.push(editor);
  const handlers = { onSave: vi.fn(), onMode: vi.fn() };
  return { editor, handlers };
}

// A key as the browser delivers it to the editor's content.
function key(editor: SourceEditor, name: string) {
  editor.view.contentDOM.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
}

const lastMode = (onMode: ReturnType<typeof vi.fn>) => onMode.mock.calls.at(-1)?.[0];

describe('the Vim slot', () => {
  test('off by default: keys are the editor’s own and no mode is reported', () => {
    const { editor } = create('abc');
    key(editor, 'x');
    expect(getCM(editor.view)).toBeNull();
    expect(editor.getText()).toBe('abc');
  });

  test('on, keys act in normal mode and the modes are reported; off again, Vim is gone', () => {
    const { editor, handlers } = create('abc');
    editor.setVim(vimKeys(handlers));
    expect(lastMode(handlers.onMode)).toBe('NORMAL');
    key(editor, 'x');
    expect(editor.getText()).toBe('bc');
    key(editor, 'i');
    expect(lastMode(handlers.onMode)).toBe('INSERT');
    key(editor, 'Escape');
    expect(lastMode(handlers.onMode)).toBe('NORMAL');
    key(editor, 'V');
    expect(lastMode(handlers.onMode)).toBe('VISUAL LINE');

    editor.setVim(null);
    expect(lastMode(handlers.onMode)).toBeNull();
    expect(getCM(editor.view)).toBeNull();
    key(editor, 'x');
    expect(editor.getText()).toBe('bc');
  });

  test('Enter in normal mode moves down instead of continuing a Markdown list', () => {
    const { editor, handlers } = create('- one\n- two');
    editor.setVim(vimKeys(handlers));
    key(editor, 'Enter');
    expect(editor.getText()).toBe('- one\n- two');
    expect(editor.view.state.doc.lineAt(editor.view.state.selection.main.head).number).toBe(2);
  });

  test.each(['s', 'k'])('Ctrl+%s is left to the application in normal mode', (name) => {
    const { editor, handlers } = create('abc');
    editor.setVim(vimKeys(handlers));
    const event = new KeyboardEvent('keydown', { key: name, ctrlKey: true, bubbles: true, cancelable: true });
    editor.view.contentDOM.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });

  test(':w asks the owner to save this editor’s document', () => {
    const first = create('one');
    const second = create('two');
    first.editor.setVim(vimKeys(first.handlers));
    second.editor.setVim(vimKeys(second.handlers));
    Vim.handleEx(getCM(second.editor.view) as CodeMirrorV, 'w');
    expect(second.handlers.onSave).toHaveBeenCalledTimes(1);
    expect(first.handlers.onSave).not.toHaveBeenCalled();
  });

  test.each([
    ['a new state', (editor: SourceEditor) => editor.reset('fresh')],
    ['a restored snapshot', (editor: SourceEditor) => expect(editor.restore(editor.snapshot())).toBe(true)],
  ])('Vim stays on across %s, which starts again in normal mode', (_, replace) => {
    const { editor, handlers } = create('abc');
    editor.setVim(vimKeys(handlers));
    key(editor, 'i');
    replace(editor);
    expect(getCM(editor.view)).not.toBeNull();
    expect(lastMode(handlers.onMode)).toBe('NORMAL');
  });
});

test.each([
  [{ mode: 'normal' }, 'NORMAL'],
  [{ mode: 'insert' }, 'INSERT'],
  [{ mode: 'replace' }, 'REPLACE'],
  [{ mode: 'visual', subMode: '' }, 'VISUAL'],
  [{ mode: 'visual', subMode: 'linewise' }, 'VISUAL LINE'],
  [{ mode: 'visual', subMode: 'blockwise' }, 'VISUAL BLOCK'],
])('mode %o reads %s', (change, name) => {
  expect(modeName(change)).toBe(name);
});
