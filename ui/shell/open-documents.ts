import { fuzzyScore } from '../commands/fuzzy-score';

/** What the open-documents list knows of a document. */
export interface ListedDocument {
  name: string;
  /** The file's full path, or null for a document without one. */
  path: string | null;
}

/**
 * The documents to list for `query`, best first. An empty query lists them all in tab order;
 * otherwise a match in the name counts one more than the same match in the full path, so a
 * document named after the query comes before one that only sits in a folder of that name.
 */
export function rankDocuments<T extends ListedDocument>(documents: readonly T[], query: string): T[] {
  if (query.trim() === '') return [...documents];
  const scored: { doc: T; score: number }[] = [];
  for (const doc of documents) {
    const byName = fuzzyScore(query, doc.name);
    const byPath = fuzzyScore(query, doc.path ?? doc.name);
    const candidates = [byName, byPath === null ? null : byPath - 1].filter((score) => score !== null);
    if (candidates.length > 0) scored.push({ doc, score: Math.max(...candidates) });
  }
  // Array sorting is stable, so equal scores stay in tab order.
  return scored.sort((a, b) => b.score - a.score).map((entry) => entry.doc);
}
