import { EditorSelection, type StateCommand } from '@codemirror/state';
import { keymap } from '@codemirror/view';

/**
 * Puts `marker` on both sides of every selection range, or takes it away where it already
 * stands on both sides, all in one undoable step. The ranges keep covering the same text,
 * and an empty range ends up between the two markers.
 */
export function wrapSelection(marker: string): StateCommand {
  return ({ state, dispatch }) => {
    if (state.readOnly) return false;
    const size = marker.length;
    const changes = state.changeByRange((range) => {
      const wrapped = range.from >= size && state.sliceDoc(range.from - size, range.from) === marker && state.sliceDoc(range.to, range.to + size) === marker;
      if (wrapped) {
        return {
          changes: [
            { from: range.from - size, to: range.from },
            { from: range.to, to: range.to + size },
          ],
          range: EditorSelection.range(range.anchor - size, range.head - size),
        };
      }
      return {
        changes: [
          { from: range.from, insert: marker },
          { from: range.to, insert: marker },
        ],
        range: EditorSelection.range(range.anchor + size, range.head + size),
      };
    });
    dispatch(state.update(changes, { scrollIntoView: true, userEvent: 'input' }));
    return true;
  };
}

/** Bold, italic, strikethrough and inline code on the keys writers expect. */
export function formatKeys() {
  return keymap.of([
    { key: 'Mod-b', run: wrapSelection('**') },
    { key: 'Mod-i', run: wrapSelection('*') },
    { key: 'Mod-Shift-x', run: wrapSelection('~~') },
    { key: 'Mod-`', run: wrapSelection('`') },
  ]);
}
