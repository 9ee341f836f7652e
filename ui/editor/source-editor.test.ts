import { redo, undo } from '@codemirror/commands';
import { EditorSelection, Text, type ChangeSet } from '@codemirror/state';
import { EditorView, runScopeHandlers } from '@codemirror/view';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { outsideChange } from './change-reports';
import { SourceEditor, type SourceEditorOptions } from './source-editor';

const editors: SourceEditor[] = [];
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  document.body.innerHTML = '';
});

function create(options: Partial<SourceEditorOptions> = {}) {
  const parent = document.createElement('div');
  document.body.append(parent);
  const editor = new SourceEditor({ parent, text: '', wrap: true, lineNumbers: false, ...options });
  editors.push(editor);
  return editor;
}

function press(editor: SourceEditor, key: string, modifiers: KeyboardEventInit = { ctrlKey: true }) {
  const event = new KeyboardEvent('keydown', { key, ...modifiers, bubbles: true, cancelable: true });
  return runScopeHandlers(editor.view, event, 'editor');
}

const selection = (editor: SourceEditor) => editor.view.state.selection.ranges.map((r) => [r.anchor, r.head]);

describe('configuration', () => {
  test.each([
    ['markdown', 'Markdown source', 'true', 'Start writing Markdown…'],
    ['json', 'JSON source', 'false', 'Start writing JSON…'],
    ['xml', 'XML source', 'false', 'Start writing XML…'],
  ] as const)('%s: labels, spell checking and placeholder', (language, label, spellcheck, placeholder) => {
    const editor = create({ language });
    const content = editor.view.contentDOM;
    const attributes = ['aria-label', 'spellcheck', 'autocorrect'].map((name) => content.getAttribute(name));
    expect(attributes).toEqual([label, spellcheck, 'off']);
    expect(editor.view.dom.querySelector('.cm-placeholder')?.textContent).toBe(placeholder);
  });

  test('switching the language relabels the content and drops the placeholder once there is text', () => {
    const editor = create({ text: '{}' });
    editor.setLanguage('json');
    expect(editor.language).toBe('json');
    expect(editor.view.contentDOM.getAttribute('aria-label')).toBe('JSON source');
    expect(editor.view.dom.querySelector('.cm-placeholder')).toBeNull();
  });

  test('wrapping and line numbers follow their setters and are kept in the options', () => {
    const editor = create({ wrap: true, lineNumbers: false });
    expect(editor.view.contentDOM.classList.contains('cm-lineWrapping')).toBe(true);
    expect(editor.view.dom.querySelector('.cm-lineNumbers')).toBeNull();
    editor.setWrap(false);
    editor.setLineNumbers(true);
    expect(editor.view.contentDOM.classList.contains('cm-lineWrapping')).toBe(false);
    expect(editor.view.dom.querySelector('.cm-lineNumbers')).not.toBeNull();
    expect([editor.opts.wrap, editor.opts.lineNumbers]).toEqual([false, true]);
  });

  test.each([
    ['markdown', true, 'true'],
    ['markdown', false, 'false'],
    ['json', true, 'false'],
    ['xml', true, 'false'],
  ] as const)('%s with spelling %s: spellcheck %s, kept in a new state', (language, check, spellcheck) => {
    const editor = create({ language });
    editor.setSpelling(check);
    expect(editor.view.contentDOM.getAttribute('spellcheck')).toBe(spellcheck);
    editor.reset('text');
    expect(editor.view.contentDOM.getAttribute('spellcheck')).toBe(spellcheck);
  });

  test('settings survive a new state', () => {
    const editor = create({ wrap: true });
    editor.setWrap(false);
    editor.setDark(true);
    editor.setLanguage('xml');
    editor.reset('<a/>');
    expect(editor.view.contentDOM.classList.contains('cm-lineWrapping')).toBe(false);
    expect(editor.view.state.facet(EditorView.darkTheme)).toBe(true);
    expect(editor.view.contentDOM.getAttribute('aria-label')).toBe('XML source');
  });

  test('read-only text can be selected but not changed', () => {
    const editor = create({ text: 'fixed', readOnly: true });
    editor.select(0, 5);
    expect(selection(editor)).toEqual([[0, 5]]);
    expect(press(editor, 'b')).toBe(false);
    expect(editor.view.state.readOnly).toBe(true);
  });

  test('the dark palette outranks the light one in the style sheet', () => {
    const editor = create();
    editor.setDark(true);
    const sheet = [...document.querySelectorAll('style')].map((style) => style.textContent).join('\n');
    const light = sheet.indexOf('#8a3ab9');
    const dark = sheet.indexOf('#d7a2f5');
    expect(light).toBeGreaterThan(-1);
    expect(dark).toBeGreaterThan(light);
  });
});

describe('keys', () => {
  test.each([
    ['b', {}, '**'],
    ['i', {}, '*'],
    ['x', { shiftKey: true }, '~~'],
    ['`', {}, '`'],
  ])('Ctrl+%s wraps the selection in Markdown', (key, extra, marker) => {
    const editor = create({ text: 'word' });
    editor.select(0, 4);
    expect(press(editor, key, { ctrlKey: true, ...extra })).toBe(true);
    expect(editor.getText()).toBe(`${marker}word${marker}`);
  });

  test('Ctrl+B with two selections is one undoable step', () => {
    const editor = create({ text: 'a b' });
    const ranges = [EditorSelection.range(0, 1), EditorSelection.range(2, 3)];
    editor.view.dispatch({ selection: EditorSelection.create(ranges) });
    press(editor, 'b');
    expect(editor.getText()).toBe('**a** **b**');
    undo(editor.view);
    expect(editor.getText()).toBe('a b');
  });

  test('in JSON Ctrl+B is not ours and Ctrl+I selects the enclosing node', () => {
    const editor = create({ language: 'json', text: '{"a": [1, 2]}' });
    editor.select(8);
    expect(press(editor, 'b')).toBe(false);
    expect(press(editor, 'i')).toBe(true);
    expect(editor.getText()).toBe('{"a": [1, 2]}');
    expect(editor.view.state.selection.main.empty).toBe(false);
  });

  test('Enter continues a Markdown list', () => {
    const editor = create({ text: '- one' });
    editor.select(5);
    expect(press(editor, 'Enter', {})).toBe(true);
    expect(editor.getText()).toBe('- one\n- ');
  });
});

describe('reports', () => {
  test('typing reports a change and the cursor; moving reports only the cursor', () => {
    const onChange = vi.fn();
    const onCursor = vi.fn();
    const editor = create({ text: 'ab\ncd', onChange, onCursor });
    editor.view.dispatch({ changes: { from: 5, insert: 'é😀' }, selection: { anchor: 8 } });
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onCursor).toHaveBeenLastCalledWith(2, 6);
    editor.view.dispatch({ selection: { anchor: 1 } });
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onCursor).toHaveBeenLastCalledWith(1, 2);
  });

  test.each([
    ['typing alone carries its changes', false, 'ab!\ncd'],
    ['typing that came with an outside change carries none', true, null],
  ])('%s', (_name, outside, changed) => {
    const onChange = vi.fn();
    const editor = create({ text: 'ab\ncd', onChange });
    const typed = editor.view.state.update({ changes: { from: 2, insert: '!' } });
    const fromOutside = typed.state.update({ changes: { from: 0, insert: '>' }, annotations: outsideChange.of(true) });
    editor.view.update(outside ? [typed, fromOutside] : [typed]);
    const changes = onChange.mock.calls[0][1] as ChangeSet | null;
    expect(changes?.apply(Text.of(['ab', 'cd'])).toString() ?? null).toBe(changed);
  });

  test('a new state reports its cursor but no change', () => {
    const onChange = vi.fn();
    const onCursor = vi.fn();
    const editor = create({ text: 'a\nb', onChange, onCursor });
    editor.select(3);
    editor.reset('x');
    expect(onCursor).toHaveBeenLastCalledWith(1, 1);
    expect(onChange).not.toHaveBeenCalled();
  });

  test('scrolling the scroller reports until the editor is destroyed', () => {
    const onScroll = vi.fn();
    const editor = create({ onScroll });
    const scroller = editor.view.scrollDOM;
    scroller.dispatchEvent(new Event('scroll'));
    editor.destroy();
    scroller.dispatchEvent(new Event('scroll'));
    expect(onScroll).toHaveBeenCalledTimes(1);
    editors.splice(editors.indexOf(editor), 1);
  });
});

describe('whole-text operations', () => {
  test('replaceAll is one undoable edit reported as a change', () => {
    const onChange = vi.fn();
    const editor = create({ text: '{"a":1}', onChange });
    editor.replaceAll('{\n  "a": 1\n}');
    expect(onChange).toHaveBeenCalledTimes(1);
    undo(editor.view);
    expect(editor.getText()).toBe('{"a":1}');
  });

  test('reset starts over: cursor at the start, nothing to undo', () => {
    const editor = create({ text: 'a' });
    editor.view.dispatch({ changes: { from: 1, insert: 'b' } });
    editor.reset('new');
    expect(undo(editor.view)).toBe(false);
    expect([editor.getText(), selection(editor)]).toEqual(['new', [[0, 0]]]);
  });

  test.each([
    [[5], [5, 5]],
    [
      [2, 4],
      [2, 4],
    ],
    [
      [4, 2],
      [4, 2],
    ],
    [
      [-3, 99],
      [0, 9],
    ],
  ])('select(%j) selects anchor and head %j, clamped to the text, and takes focus', (args, expected) => {
    const editor = create({ text: 'some text' });
    const focus = vi.spyOn(editor.view, 'focus');
    editor.select(...(args as [number, number?]));
    expect(selection(editor)).toEqual([expected]);
    expect(focus).toHaveBeenCalled();
  });
});

describe('the text as a string', () => {
  test.each([
    ['after typing', (editor: SourceEditor) => editor.view.dispatch({ changes: { from: 5, insert: 'typed ' } })],
    [
      'after a reset and typing',
      (editor: SourceEditor) => {
        editor.reset('another\ntext');
        editor.view.dispatch({ changes: { from: 0, to: 7, insert: 'the' } });
      },
    ],
    [
      'after an undone change',
      (editor: SourceEditor) => {
        editor.view.dispatch({ changes: { from: 0, insert: 'x' } });
        undo(editor.view);
      },
    ],
    ['after a patch', (editor: SourceEditor) => editor.patch([{ from: 0, to: 4, insert: 'LINE' }])],
  ])('%s follows the changes without joining the lines again', (_name, act) => {
    const editor = create({ text: 'line one\nline two\nline three' });
    act(editor);
    const doc = editor.view.state.doc;
    const expected = doc.sliceString(0);
    const joins = vi.spyOn(doc, 'toString');
    expect(editor.getText()).toBe(expected);
    expect(joins).not.toHaveBeenCalled();
  });

  test("a text with carriage returns reads with the editor's line breaks", () => {
    const editor = create({ text: 'a\r\nb' });
    editor.view.dispatch({ changes: { from: 0, insert: '>' } });
    expect(editor.getText()).toBe('>a\nb');
  });
});

describe('patches', () => {
  const edit = (from: number, to: number, insert: string) => ({ from, to, insert });
  test.each([
    ['inside', [edit(3, 4, 'x')], true, '- [x] task'],
    ['at the end', [edit(10, 10, '!')], true, '- [ ] task!'],
    ['in two places', [edit(0, 1, '*'), edit(3, 4, 'x')], true, '* [x] task'],
    ['past the end', [edit(9, 11, 'x')], false, '- [ ] task'],
    ['backwards', [edit(4, 3, 'x')], false, '- [ ] task'],
    ['negative', [edit(-1, 0, 'x')], false, '- [ ] task'],
    ['fractional', [edit(3.5, 4, 'x')], false, '- [ ] task'],
    ['out of order', [edit(3, 4, 'x'), edit(0, 1, '*')], false, '- [ ] task'],
    ['overlapping', [edit(0, 4, 'x'), edit(3, 5, 'y')], false, '- [ ] task'],
  ])('a patch %s', (_name, edits, applied, text) => {
    const editor = create({ text: '- [ ] task' });
    expect(editor.patch(edits)).toBe(applied);
    expect(editor.getText()).toBe(text);
  });

  test('a patch is undoable, keeps the history before it and is not reported as typing', () => {
    const onChange = vi.fn();
    const editor = create({ text: '- [ ] task', onChange });
    editor.view.dispatch({ changes: { from: 10, insert: 's' }, userEvent: 'input.type' });
    onChange.mockClear();
    editor.patch([{ from: 3, to: 4, insert: 'x' }]);
    expect(onChange).not.toHaveBeenCalled();
    undo(editor.view);
    expect(editor.getText()).toBe('- [ ] tasks');
    expect(onChange).toHaveBeenCalledTimes(1);
    undo(editor.view);
    expect(editor.getText()).toBe('- [ ] task');
    redo(editor.view);
    redo(editor.view);
    expect(editor.getText()).toBe('- [x] tasks');
  });
});

describe('snapshots', () => {
  test('restore brings back text, selection and undo history', () => {
    const editor = create({ text: 'one' });
    editor.view.dispatch({ changes: { from: 3, insert: ' two' }, selection: { anchor: 1, head: 3 } });
    const snapshot = JSON.parse(JSON.stringify(editor.snapshot()));
    expect(snapshot.doc).toBe('one two');
    editor.reset('other');
    expect(editor.restore(snapshot)).toBe(true);
    expect([editor.getText(), selection(editor)]).toEqual(['one two', [[1, 3]]]);
    expect(undo(editor.view)).toBe(true);
    expect(editor.getText()).toBe('one');
  });

  test.each([
    ['nothing', null],
    ['no text', { selection: { ranges: [{ anchor: 0, head: 0 }], main: 0 } }],
    ['a selection outside the text', { doc: 'ab', selection: { ranges: [{ anchor: 9, head: 9 }], main: 0 } }],
    ['a broken history', { doc: 'ab', selection: { ranges: [{ anchor: 0, head: 0 }], main: 0 }, history: { done: 5 } }],
  ])('a snapshot with %s is refused and changes nothing', (_name, snapshot) => {
    const editor = create({ text: 'kept' });
    expect(editor.restore(snapshot)).toBe(false);
    expect(editor.getText()).toBe('kept');
  });
});
