import { historyField } from '@codemirror/commands';
import { EditorState, type Extension } from '@codemirror/state';
import { snapshotText, type EditorSnapshot } from './snapshot-record';

const fields = { history: historyField };

export function takeSnapshot(state: EditorState): EditorSnapshot {
  return state.toJSON(fields) as EditorSnapshot;
}

/** The state a snapshot describes under the given extensions, or null when it cannot be read. */
export function readSnapshot(snapshot: unknown, extensions: Extension): EditorState | null {
  if (snapshotText(snapshot) === null) return null;
  try {
    return EditorState.fromJSON(snapshot, { extensions }, fields);
  } catch {
    return null;
  }
}
