import { EditorSelection, EditorState, type Transaction } from '@codemirror/state';
import { describe, expect, test } from 'vitest';
import { wrapSelection } from './format-keys';

// "[" and "]" mark a range's anchor and head in the cases below; "|" marks an empty range.
function stateOf(marked: string): EditorState {
  const ranges: { anchor: number; head: number }[] = [];
  let doc = '';
  let anchor = -1;
  for (const char of marked) {
    if (char === '|') ranges.push({ anchor: doc.length, head: doc.length });
    else if (char === '[') anchor = doc.length;
    else if (char === ']') ranges.push({ anchor, head: doc.length });
    else doc += char;
  }
  return EditorState.create({
    doc,
    selection: EditorSelection.create(ranges.map((r) => EditorSelection.range(r.anchor, r.head))),
    extensions: EditorState.allowMultipleSelections.of(true),
  });
}

function marked(state: EditorState): string {
  let text = state.doc.toString();
  const ranges = [...state.selection.ranges].sort((a, b) => b.from - a.from);
  for (const range of ranges) {
    text = range.empty
      ? text.slice(0, range.from) + '|' + text.slice(range.from)
      : text.slice(0, range.from) + '[' + text.slice(range.from, range.to) + ']' + text.slice(range.to);
  }
  return text;
}

function run(marker: string, state: EditorState) {
  const dispatched: Transaction[] = [];
  const handled = wrapSelection(marker)({ state, dispatch: (tr) => dispatched.push(tr) });
  return { handled, dispatched };
}

describe('wrapping the selection in a marker', () => {
  test.each([
    ['an empty range gets both markers around it', '**', 'a|b', 'a**|**b'],
    ['the markers around an empty range go again', '**', 'a**|**b', 'a|b'],
    ['a selected word is wrapped and stays selected', '**', 'say [hi] now', 'say **[hi]** now'],
    ['a wrapped word is unwrapped and stays selected', '**', 'say **[hi]** now', 'say [hi] now'],
    ['bold becomes italic: one asterisk goes on each side', '*', '**[word]**', '*[word]*'],
    ['strikethrough', '~~', '[gone]', '~~[gone]~~'],
    ['inline code', '`', 'run [make] now', 'run `[make]` now'],
    ['a marker on one side only is not a wrap', '**', '**[hi] now', '****[hi]** now'],
    ['at the very start nothing is read before the text', '*', '[a]*', '*[a]**'],
    ['every range changes', '**', '[a] and [b]', '**[a]** and **[b]**'],
    ['ranges are unwrapped independently', '**', '**[a]** and [b]', '[a] and **[b]**'],
  ])('%s', (_name, marker, before, after) => {
    const { handled, dispatched } = run(marker, stateOf(before));
    expect(handled).toBe(true);
    expect(dispatched).toHaveLength(1);
    expect(marked(dispatched[0].state)).toBe(after);
  });

  test('a backwards selection keeps its direction', () => {
    const state = EditorState.create({ doc: 'say hi', selection: EditorSelection.single(6, 4) });
    const { main } = run('**', state).dispatched[0].state.selection;
    expect([main.anchor, main.head]).toEqual([8, 6]);
  });

  test('the change is one step of user input that scrolls into view', () => {
    const [tr] = run('**', stateOf('[a] [b]')).dispatched;
    expect(tr.isUserEvent('input')).toBe(true);
    expect(tr.scrollIntoView).toBe(true);
  });

  test('a read-only text lets the key fall through', () => {
    const state = EditorState.create({ doc: 'a', extensions: EditorState.readOnly.of(true) });
    expect(run('**', state)).toEqual({ handled: false, dispatched: [] });
  });
});
