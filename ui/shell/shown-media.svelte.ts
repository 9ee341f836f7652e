import { documentKind } from '../kinds/kinds';
import type { Document } from '../model/document.svelte';

/**
 * What the shown document's media came to: images that could not be found, remote media
 * held back, and the documents whose remote media the user allowed for this run.
 */
export class ShownMedia {
  #allowed = $state.raw<ReadonlySet<string>>(new Set());
  // Held weakly: closing the last tab activates no other document, so nothing resets this.
  #blocked = $state.raw<{ count: number; doc: WeakRef<Document> | null }>({ count: 0, doc: null });
  #unresolvedImages = $state(0);

  /** Replaced, never changed in place, so readers that read it apply it again when it grows. */
  get allowed(): ReadonlySet<string> {
    return this.#allowed;
  }

  /**
   * How many remote media the reader held back in this document. Only the reader counts
   * them, and only for the document it last showed while that is still of a kind it renders:
   * any other document has none.
   */
  blockedIn(doc: Document | null): number {
    const { count, doc: counted } = this.#blocked;
    return doc !== null && doc === counted?.deref() && documentKind(doc.kind).renders(doc) ? count : 0;
  }

  get unresolvedImages(): number {
    return this.#unresolvedImages;
  }

  /** Lets the document's remote media load for the rest of this run. */
  allow(key: string): void {
    if (this.#allowed.has(key)) return;
    this.#allowed = new Set([...this.#allowed, key]);
  }

  remoteBlocked(count: number, doc: Document | null): void {
    this.#blocked = { count, doc: doc && new WeakRef(doc) };
  }

  imagesUnresolved(count: number): void {
    this.#unresolvedImages = count;
  }

  /** Another document became active: nothing of the last one counts. */
  reset(): void {
    this.#blocked = { count: 0, doc: null };
    this.#unresolvedImages = 0;
  }
}
