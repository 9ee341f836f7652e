/**
 * What the contents pane says while a document's outline is empty: a first line saying so,
 * then lines on what the outline of that kind of document would show. No lines: nothing.
 */
export type OutlineNote = readonly string[];

/** A text shown as it is: plain text has no structure to list. */
export const PLAIN_TEXT_OUTLINE_NOTE: OutlineNote = ['Plain text has no sections.'];
