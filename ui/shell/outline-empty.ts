import type { KindParts } from '../kinds/kind';
import type { Document } from '../model/document.svelte';
import { PLAIN_TEXT_OUTLINE_NOTE, type OutlineNote } from '../viewers/outline-note';

/**
 * What the contents pane says while the document's outline is empty: what its kind's parts
 * say, or, before they are loaded, that it is plain text. `summary` is the structure slot's,
 * for this document, or null before its first parse.
 */
export function outlineEmptyNote(
  doc: Pick<Document, 'name' | 'tooLargeToRender'> | null,
  parts: Pick<KindParts, 'outlineNote'> | null,
  summary: unknown,
): 'headings' | OutlineNote {
  if (doc === null) return 'headings';
  return parts?.outlineNote(summary, doc) ?? PLAIN_TEXT_OUTLINE_NOTE;
}
