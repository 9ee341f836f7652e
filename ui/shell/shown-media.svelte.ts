/**
 * What the shown document's media came to: images that could not be found, remote media
 * held back, and the documents whose remote media the user allowed for this run.
 */
export class ShownMedia {
  #allowed = $state.raw<ReadonlySet<string>>(new Set());
  #blocked = $state(0);
  #unresolvedImages = $state(0);

  /** Replaced, never changed in place, so readers that read it apply it again when it grows. */
  get allowed(): ReadonlySet<string> {
    return this.#allowed;
  }

  get blocked(): number {
    return this.#blocked;
  }

  get unresolvedImages(): number {
    return this.#unresolvedImages;
  }

  /** Lets the document's remote media load for the rest of this run. */
  allow(key: string): void {
    if (this.#allowed.has(key)) return;
    this.#allowed = new Set([...this.#allowed, key]);
  }

  remoteBlocked(count: number): void {
    this.#blocked = count;
  }

  imagesUnresolved(count: number): void {
    this.#unresolvedImages = count;
  }

  /** Another document became active: nothing of the last one counts. */
  reset(): void {
    this.#blocked = 0;
    this.#unresolvedImages = 0;
  }
}
