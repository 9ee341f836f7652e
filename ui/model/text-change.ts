/** How the latest outside replacement changed a document's text, for the views that show it. */
export type TextChange =
  /** The whole text may differ; views keep their scroll position only when asked to. */
  | { kind: 'reset'; preserveScroll: boolean }
  /** Exactly `from`..`to` of the previous text (UTF-16 offsets) became `insert`. */
  | { kind: 'patch'; from: number; to: number; insert: string };

let revisionCounter = 0;

/**
 * The next value of the one revision counter of the UI. Revisions are unique across
 * documents and only grow, so a view can tell an outside replacement from its own typing.
 */
export function nextRevision(): number {
  revisionCounter += 1;
  return revisionCounter;
}
