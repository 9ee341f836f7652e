/** How the latest outside replacement changed a document's text, for the views that show it. */
export type TextChange =
  /** The whole text may differ; views keep their scroll position only when asked to. */
  | { kind: 'reset'; preserveScroll: boolean }
  /** Exactly `from`..`to` of the previous text (UTF-16 offsets) became `insert`. */
  | { kind: 'patch'; from: number; to: number; insert: string };

/**
 * The one replaced range that turns `before` into `after`: everything outside it is the same
 * in both, so views can keep what they show around it.
 */
export function changedRange(before: string, after: string): TextChange {
  const shorter = Math.min(before.length, after.length);
  let head = 0;
  while (head < shorter && before.charCodeAt(head) === after.charCodeAt(head)) head += 1;
  let tail = 0;
  while (tail < shorter - head && before.charCodeAt(before.length - 1 - tail) === after.charCodeAt(after.length - 1 - tail)) {
    tail += 1;
  }
  return { kind: 'patch', from: head, to: before.length - tail, insert: after.slice(head, after.length - tail) };
}

let revisionCounter = 0;

/**
 * The next value of the one revision counter of the UI. Revisions are unique across
 * documents and only grow, so a view can tell an outside replacement from its own typing.
 */
export function nextRevision(): number {
  revisionCounter += 1;
  return revisionCounter;
}
