import { Annotation, type ChangeSet, type EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/**
 * Marks a transaction that brings in text the document already holds (a change made
 * outside the editor), so it is not reported back as typing.
 */
export const outsideChange = Annotation.define<boolean>();

export type CursorReport = (line: number, column: number) => void;

/** The main selection head as a 1-based line and a 1-based column in UTF-16 code units. */
export function cursorOf(state: EditorState): { line: number; column: number } {
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  return { line: line.number, column: head - line.from + 1 };
}

/** Typing the editor reports: its view, and the changes it made (null when an outside change came with them). */
export type ChangeReport = (view: EditorView, changes: ChangeSet | null) => void;

/** Reports typing and cursor movement to the editor's owner. */
export function changeReports(onChange?: ChangeReport, onCursor?: CursorReport): Extension {
  return EditorView.updateListener.of((update) => {
    const changing = update.transactions.filter((tr) => tr.docChanged);
    const typed = changing.filter((tr) => !tr.annotation(outsideChange));
    if (typed.length > 0) onChange?.(update.view, typed.length === changing.length ? update.changes : null);
    if (update.docChanged || update.selectionSet) {
      const { line, column } = cursorOf(update.state);
      onCursor?.(line, column);
    }
  });
}
