/**
 * A bounded map keyed by a kind and a content text. When full, the entry stored earliest
 * goes first; reading an entry does not make it younger, so a hot entry still ages out.
 */
export class FifoCache<V> {
  readonly #limit: number;
  readonly #entries = new Map<string, V>();

  constructor(limit: number) {
    this.#limit = limit;
  }

  static key(kind: string, content: string): string {
    return `${kind}\u0000${content}`;
  }

  get(key: string): V | undefined {
    return this.#entries.get(key);
  }

  set(key: string, value: V): void {
    if (this.#entries.has(key)) {
      this.#entries.set(key, value);
      return;
    }
    if (this.#entries.size >= this.#limit) {
      const oldest = this.#entries.keys().next();
      if (!oldest.done) this.#entries.delete(oldest.value);
    }
    this.#entries.set(key, value);
  }

  get size(): number {
    return this.#entries.size;
  }

  clear(): void {
    this.#entries.clear();
  }
}
