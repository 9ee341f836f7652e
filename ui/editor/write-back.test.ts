import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { ChangeSet, Text } from '@codemirror/state';
import { WriteBack } from './write-back';

let editorText = '';
const writeBack = () => new WriteBack(() => editorText);

beforeEach(() => {
  vi.useFakeTimers();
  editorText = '';
});
afterEach(() => vi.useRealTimers());

describe('write-back', () => {
  test('typing written back carries its edits, which make the new text from the old', () => {
    const doc = Document.fromText('a.md', 'Hello world');
    const version = doc.textVersion;
    const back = writeBack();
    const first = ChangeSet.of(
      [
        { from: 5, insert: ',' },
        { from: 11, insert: '!' },
      ],
      11,
    );
    const second = ChangeSet.of([{ from: 0, to: 5, insert: 'Goodbye' }], first.newLength);
    editorText = second.apply(first.apply(Text.of(['Hello world']))).toString();
    back.changed(doc, first);
    back.changed(doc, second);
    back.flush();
    expect(doc.text).toBe('Goodbye, world!');
    const edits = doc.editsBetween(version, doc.textVersion) ?? [];
    expect(edits.reduce((text, { from, to, insert }) => text.slice(0, from) + insert + text.slice(to), 'Hello world')).toBe('Goodbye, world!');
  });

  test('typing with a change it does not know of is written back without edits', () => {
    const doc = Document.fromText('a.md', 'Hello');
    const version = doc.textVersion;
    const back = writeBack();
    back.changed(doc, ChangeSet.of([{ from: 5, insert: '!' }], 5));
    back.changed(doc, null);
    editorText = 'Hello!?';
    back.flush();
    expect(doc.editsBetween(version, doc.textVersion)).toBeNull();
  });

  test.each([
    ['not before the pause is over', [0], 119, ''],
    ['once the pause is over', [0], 120, 'typed'],
    ['every keystroke restarts the wait', [0, 100], 219, ''],
    ['and writes after the last one', [0, 100], 220, 'typed'],
    ['steady typing is written once the longest wait is over', [0, 100, 200, 300, 400, 500, 600, 700, 800, 900], 1000, 'typed'],
    ['but not before it', [0, 100, 200, 300, 400, 500, 600, 700, 800, 900], 999, ''],
  ])('%s', (_name, keystrokes, elapsed, expected) => {
    const doc = Document.fromText('a.md', '');
    const back = writeBack();
    let now = 0;
    for (const at of keystrokes) {
      vi.advanceTimersByTime(at - now);
      now = at;
      editorText = 'typed';
      back.changed(doc);
    }
    vi.advanceTimersByTime(elapsed - now);
    expect(doc.text).toBe(expected);
  });

  test('typing reaches the document without a new revision', () => {
    const doc = Document.fromText('a.md', '');
    const revision = doc.revision;
    const back = writeBack();
    editorText = 'x';
    back.changed(doc);
    vi.runAllTimers();
    expect([doc.text, doc.revision, doc.dirty]).toEqual(['x', revision, true]);
  });

  test('flush writes at once and the timer then has nothing left to do', () => {
    const doc = Document.fromText('a.md', '');
    const back = writeBack();
    editorText = 'saved';
    back.changed(doc);
    back.flush();
    expect([doc.text, back.pending]).toEqual(['saved', null]);
    const write = vi.spyOn(doc, 'setTextFromEditor');
    vi.runAllTimers();
    back.flush();
    expect(write).not.toHaveBeenCalled();
  });

  test('the first document typed in stays the one written', () => {
    const first = Document.fromText('a.md', '');
    const second = Document.fromText('b.md', '');
    const back = writeBack();
    editorText = 'x';
    back.changed(first);
    back.changed(second);
    vi.runAllTimers();
    expect([first.text, second.text]).toEqual(['x', '']);
  });

  test('cancel drops waiting typing', () => {
    const doc = Document.fromText('a.md', 'disk');
    const back = writeBack();
    editorText = 'typed';
    back.changed(doc);
    back.cancel();
    vi.runAllTimers();
    back.flush();
    expect(doc.text).toBe('disk');
  });
});
