import type { Document } from '../model/document.svelte';

/** What the user is told when asking to edit or save a document of a read-only kind. */
export function readOnlyNotice(doc: Document): string {
  return `“${doc.name}” is a log file: Nivra shows it read-only and never saves it.`;
}
