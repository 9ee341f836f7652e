import type { Document } from '../model/document.svelte';
import { extensionOf } from '../platform/file-types';
import { PLAIN_TEXT_OUTLINE_NOTE, type OutlineNote } from '../viewers/outline-note';
import type { ViewParts } from './view-parts.svelte';

/**
 * What the contents pane says while the document's outline is empty. Markdown advises on
 * headings; a text shown or named as plain text, and each structured kind, says what its own
 * outline lists, since heading marks mean nothing there. `summary` is the structure slot's,
 * for this document, or null before its first parse.
 */
export function outlineEmptyNote(
  doc: Pick<Document, 'kind' | 'name' | 'tooLargeToRender'> | null,
  parts: Pick<ViewParts, 'outlineNote'> | null,
  summary: unknown,
): 'headings' | OutlineNote {
  if (doc === null) return 'headings';
  if (doc.kind !== 'markdown') return parts?.outlineNote(summary) ?? PLAIN_TEXT_OUTLINE_NOTE;
  return doc.tooLargeToRender || extensionOf(doc.name) === 'txt' ? PLAIN_TEXT_OUTLINE_NOTE : 'headings';
}
