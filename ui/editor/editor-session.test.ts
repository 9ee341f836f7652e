import { undo } from '@codemirror/commands';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { EditorSession, type EditorSessionOptions } from './editor-session';
import { SourceEditor } from './source-editor';

let open: Set<Document>;
let frames: (() => void)[];
let sessions: EditorSession[];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  open = new Set();
  frames = [];
  sessions = [];
});
afterEach(() => {
  for (const session of sessions) session.close();
  vi.useRealTimers();
  document.body.innerHTML = '';
});

function doc(name: string, text: string): Document {
  const created = Document.fromText(name, text);
  open.add(created);
  return created;
}

function start(active: Document | null, options: Partial<EditorSessionOptions> = {}) {
  const parent = document.createElement('div');
  document.body.append(parent);
  const session = new EditorSession(SourceEditor, {
    parent,
    document: active,
    wrap: true,
    lineNumbers: false,
    dark: false,
    spelling: true,
    isOpen: (candidate) => open.has(candidate),
    nextFrame: (callback) => frames.push(callback),
    ...options,
  });
  sessions.push(session);
  return session;
}

function type(session: EditorSession, text: string, at = session.editor.view.state.doc.length) {
  session.editor.view.dispatch({
    changes: { from: at, insert: text },
    selection: { anchor: at + text.length },
    userEvent: 'input.type',
  });
}

const shown = (session: EditorSession) => session.editor.getText();

describe('binding', () => {
  test('the editor opens on the active document in its language and palette', () => {
    const session = start(doc('data.json', '{}'), { dark: true, wrap: false, lineNumbers: true });
    expect([shown(session), session.editor.language, session.editor.dark]).toEqual(['{}', 'json', true]);
    expect([session.editor.opts.wrap, session.editor.opts.lineNumbers]).toEqual([false, true]);
  });

  test('without a document nothing is bound and typing goes nowhere', () => {
    const session = start(null);
    type(session, 'x');
    vi.runAllTimers();
    expect([session.bound, shown(session)]).toEqual([null, 'x']);
  });

  test('a document scrolled down is brought back to its line on the next frame', () => {
    const a = doc('a.md', 'one\ntwo\nthree');
    a.topLine = 2.5;
    const session = start(a);
    const scroll = vi.spyOn(session.editor, 'scrollToLine').mockImplementation(() => {});
    expect(scroll).not.toHaveBeenCalled();
    frames.forEach((frame) => frame());
    expect(scroll).toHaveBeenCalledWith(2.5);
  });

  test('no scroll lands after the document left the editor', () => {
    const a = doc('a.md', 'one\ntwo');
    a.topLine = 1;
    const session = start(a);
    const scroll = vi.spyOn(session.editor, 'scrollToLine').mockImplementation(() => {});
    session.follow(doc('b.md', 'other'));
    frames.forEach((frame) => frame());
    expect(scroll).not.toHaveBeenCalled();
  });

  test('a rename to another kind switches the language', () => {
    const a = doc('a.md', '{}');
    const session = start(a);
    vi.spyOn(a, 'kind', 'get').mockReturnValue('json');
    session.follow(a);
    expect(session.editor.language).toBe('json');
  });

  test('the cursor of the newly bound document is reported', () => {
    const onCursor = vi.fn();
    const session = start(doc('a.md', 'one\ntwo'), { onCursor });
    session.editor.select(6);
    session.follow(doc('b.md', 'x'));
    expect(onCursor).toHaveBeenLastCalledWith(1, 1);
  });
});

describe('typing', () => {
  test('reaches the document 120 ms after the last keystroke, without a revision', () => {
    const a = doc('a.md', 'hi');
    const revision = a.revision;
    const session = start(a);
    type(session, '!');
    vi.advanceTimersByTime(119);
    expect(a.text).toBe('hi');
    vi.advanceTimersByTime(1);
    expect([a.text, a.revision]).toEqual(['hi!', revision]);
  });

  test('flush writes it at once, as a save right after typing needs', () => {
    const a = doc('a.md', 'hi');
    const session = start(a);
    type(session, '!');
    session.flush();
    expect(a.text).toBe('hi!');
  });

  test('replacing the whole text reaches the document like typing', () => {
    const a = doc('a.json', '{"a":1}');
    const session = start(a);
    session.editor.replaceAll('{ "a": 1 }');
    session.flush();
    expect(a.text).toBe('{ "a": 1 }');
  });
});

describe('switching documents', () => {
  test('typing goes to the document it was typed in, and history comes back with it', () => {
    const a = doc('a.md', 'one');
    const b = doc('b.md', 'other');
    const session = start(a);
    type(session, ' two');
    session.editor.select(1, 3);
    session.follow(b);
    expect([a.text, b.text, shown(session)]).toEqual(['one two', 'other', 'other']);
    expect(a.editorState).not.toBeNull();
    expect(undo(session.editor.view)).toBe(false);

    session.follow(a);
    expect(shown(session)).toBe('one two');
    expect(session.editor.view.state.selection.main).toMatchObject({ anchor: 1, head: 3 });
    expect(a.editorState).toBeNull();
    undo(session.editor.view);
    expect(shown(session)).toBe('one');
  });

  test('a document changed from outside meanwhile opens fresh, without history', () => {
    const a = doc('a.md', 'one');
    const b = doc('b.md', 'other');
    const session = start(a);
    type(session, ' two');
    session.follow(b);
    a.replaceText('from disk');
    session.follow(a);
    expect(shown(session)).toBe('from disk');
    expect(undo(session.editor.view)).toBe(false);
  });

  test('a snapshot that cannot be read is ignored', () => {
    const a = doc('a.md', 'text');
    a.editorState = { doc: 'text', selection: { ranges: [{ anchor: 99, head: 99 }], main: 0 } };
    const session = start(doc('b.md', 'b'));
    session.follow(a);
    expect([shown(session), session.editor.view.state.selection.main.head]).toEqual(['text', 0]);
  });

  test('a closed document is written but gets no snapshot', () => {
    const a = doc('a.md', 'one');
    const session = start(a);
    type(session, '!');
    open.delete(a);
    session.follow(doc('b.md', 'b'));
    expect([a.text, a.editorState]).toEqual(['one!', null]);
  });

  test('closing the last tab unbinds the editor', () => {
    const a = doc('a.md', 'one');
    const session = start(a);
    type(session, '!');
    session.follow(null);
    expect([a.text, session.bound]).toEqual(['one!', null]);
  });
});

describe('changes from outside', () => {
  test('a ticked task arrives as a patch that Ctrl+Z takes back, through the write-back', () => {
    const a = doc('a.md', 'intro\n- [ ] task');
    const session = start(a);
    type(session, '\nmore');
    session.flush();
    a.toggleTask(1);
    session.follow(a);
    expect(shown(session)).toBe('intro\n- [x] task\nmore');
    undo(session.editor.view);
    expect(shown(session)).toBe('intro\n- [ ] task\nmore');
    session.flush();
    expect(a.text).toBe('intro\n- [ ] task\nmore');
    undo(session.editor.view);
    expect(shown(session)).toBe('intro\n- [ ] task');
  });

  test('the patch itself is not written back', () => {
    const a = doc('a.md', '- [ ] task');
    const session = start(a);
    a.toggleTask(0);
    session.follow(a);
    const write = vi.spyOn(a, 'setTextFromEditor');
    session.flush();
    vi.runAllTimers();
    expect(write).not.toHaveBeenCalled();
  });

  test.each([
    ['a reload replaces the text and the history', (a: Document) => a.replaceText('reloaded'), 'reloaded'],
    ['a patch past the end of the editor’s text resets', (a: Document) => a.bump({ kind: 'patch', edits: [{ from: 40, to: 41, insert: 'x' }] }), 'abc'],
    ['a patch that does not produce the document’s text resets', (a: Document) => a.bump({ kind: 'patch', edits: [{ from: 0, to: 1, insert: 'z' }] }), 'abc'],
  ])('%s', (_name, change, expected) => {
    const a = doc('a.md', 'abc');
    const session = start(a);
    type(session, 'def', 0);
    session.flush();
    a.replaceText('abc');
    session.follow(a);
    type(session, 'x', 0);
    change(a);
    session.follow(a);
    expect(shown(session)).toBe(expected);
    expect(undo(session.editor.view)).toBe(false);
  });

  // `[` and `]` mark the selection (anchor, head) in both versions of the file; they are not part of the text.
  test.each([
    ['a paragraph rewritten above', 'one\n\ntwo\n\nthree [the] end', 'one, rewritten\nat length\n\ntwo\n\nthree [the] end'],
    ['a paragraph rewritten below', 'one\n\ntw[o]\n\nthree', 'one\n\ntw[o]\n\nthree, and a new line\n\nfour'],
    ['lines removed above and added below', 'a\nb\nc\nd [e]\nf', 'a\nd [e]\nf\ng'],
    ['a cursor without a selection', 'head\n[]middle\ntail', 'new head\n[]middle\ntail'],
    ['a selection backwards', 'x\n]sel[ected\ny', 'x\nx\n]sel[ected\ny'],
    ['a line written over a leading blank line', '\nab[c]\n', 'X\nab[c]\n'],
    ['a leading blank line removed', '\n\n[a]bc\n', '\n[a]bc\n'],
    ['blank lines added at both ends', 'one\n[two]', '\n\none\n[two]\n\n'],
  ])('a reload of the file with %s keeps the selection on the same text, and the history', (_name, before, after) => {
    const marks = (marked: string) => {
      const anchor = marked.search(/[[\]]/);
      const head = marked.replace(marked[anchor], '').search(/[[\]]/);
      const text = marked.replace(/[[\]]/g, '');
      return marked[anchor] === '[' ? { text, anchor, head } : { text, anchor: head, head: anchor };
    };
    const first = marks(before);
    const second = marks(after);
    const file = (text: string, modified: number) => ({
      ref: { id: 'path:/docs/a.md', name: 'a.md', native: '/docs/a.md', writable: true },
      bytes: new TextEncoder().encode(text),
      version: { modified, size: 0, identity: null },
    });
    const a = Document.fromText('a.md', '');
    open.add(a);
    a.load(file(first.text, 1));
    const session = start(a);
    session.editor.view.dispatch({ selection: { anchor: first.anchor, head: first.head } });
    const scroll = vi.spyOn(session.editor, 'scrollToLine');
    const reset = vi.spyOn(session.editor, 'reset');
    a.load(file(second.text, 2), { preserveScroll: true });
    session.follow(a);
    const { main } = session.editor.view.state.selection;
    expect([shown(session), main.anchor, main.head]).toEqual([second.text, second.anchor, second.head]);
    expect(scroll).not.toHaveBeenCalled();
    expect(reset).not.toHaveBeenCalled();
    // The reload is one step of the history, which Ctrl+Z takes back.
    undo(session.editor.view);
    expect(shown(session)).toBe(first.text);
  });

  test('typing not yet written loses to the outside change', () => {
    const a = doc('a.md', 'disk');
    const session = start(a);
    type(session, ' typed');
    a.replaceText('new disk');
    session.follow(a);
    const write = vi.spyOn(a, 'setTextFromEditor');
    vi.runAllTimers();
    session.flush();
    expect(write).not.toHaveBeenCalled();
    expect([a.text, shown(session)]).toEqual(['new disk', 'new disk']);
  });

  test('without a new revision nothing is replaced', () => {
    const a = doc('a.md', 'abc');
    const session = start(a);
    type(session, '!');
    session.flush();
    const reset = vi.spyOn(session.editor, 'reset');
    session.follow(a);
    expect(reset).not.toHaveBeenCalled();
  });
});

describe('closing', () => {
  test('writes waiting typing, parks the state and destroys the editor', () => {
    const a = doc('a.md', 'one');
    const session = start(a);
    type(session, '!');
    const destroy = vi.spyOn(session.editor, 'destroy');
    session.close();
    expect(a.text).toBe('one!');
    expect(a.editorState).toMatchObject({ doc: 'one!' });
    expect(destroy).toHaveBeenCalledTimes(1);
    session.follow(doc('b.md', 'b'));
    session.close();
    expect(destroy).toHaveBeenCalledTimes(1);
  });

  test('a reopened editor continues with the parked history', () => {
    const a = doc('a.md', 'one');
    start(a);
    type(sessions[0], ' two');
    sessions[0].close();
    const again = start(a);
    expect(shown(again)).toBe('one two');
    undo(again.editor.view);
    expect(shown(again)).toBe('one');
  });
});
