import { EditorState, Text, type TransactionSpec } from '@codemirror/state';
import { describe, expect, test, vi } from 'vitest';
import { LiveText } from './live-text';

/** Runs the edits through an editor state, telling the live text of each, and answers the last state. */
function follow(live: LiveText, start: string, edits: TransactionSpec[]): EditorState {
  let state = EditorState.create({ doc: start });
  live.start(state.doc, start);
  for (const spec of edits) {
    const tr = state.update(spec);
    live.changed(state.doc, tr.state.doc, tr.changes);
    state = tr.state;
  }
  return state;
}

describe('live text', () => {
  test.each<[string, string, TransactionSpec[]]>([
    ['a key typed mid-line', 'one\ntwo\nthree', [{ changes: { from: 5, insert: 'X' } }]],
    ['keys typed and deleted', 'one\ntwo\nthree', [{ changes: { from: 3, insert: 'abc' } }, { changes: { from: 4, to: 6 } }, { changes: { from: 0, insert: '\n' } }]],
    [
      'changes in several places at once',
      'a\nb\nc\nd',
      [
        {
          changes: [
            { from: 0, to: 1, insert: 'A' },
            { from: 6, insert: 'DD' },
          ],
        },
      ],
    ],
    ['a line break inserted and the end removed', 'first line\nsecond', [{ changes: { from: 5, insert: '\n' } }, { changes: { from: 12, to: 18 } }]],
    ['everything replaced', 'old text', [{ changes: { from: 0, to: 8, insert: 'new\ntext' } }]],
  ])('%s: the string is the editor text, without joining its lines again', (_name, start, edits) => {
    const live = new LiveText();
    const state = follow(live, start, edits);
    const joins = vi.spyOn(state.doc, 'toString');
    expect(live.read(state.doc)).toBe(state.doc.sliceString(0));
    expect(joins).not.toHaveBeenCalled();
  });

  test.each<[string, (live: LiveText, state: EditorState) => Text]>([
    ['a text the changes do not lead to (a new state)', () => Text.of(['other', 'text'])],
    ['changes that did not come through', (_live, state) => state.update({ changes: { from: 0, insert: 'unseen ' } }).state.doc],
  ])('%s is read in full', (_name, make) => {
    const live = new LiveText();
    const state = follow(live, 'some\ntext', [{ changes: { from: 4, insert: '!' } }]);
    const doc = make(live, state);
    expect(live.read(doc)).toBe(doc.sliceString(0));
  });

  test('a starting string with carriage returns is not taken for the editor text', () => {
    const live = new LiveText();
    const state = EditorState.create({ doc: 'a\r\nb' });
    live.start(state.doc, 'a\r\nb');
    expect(live.read(state.doc)).toBe('a\nb');
  });
});
