/**
 * A bounded map keyed by a kind and a content text. When full, the entry stored earliest
 * goes first; reading an entry does not make it younger, so a hot entry still ages out.
 * An entry may name the owners that stored or read it (open documents), so that what only
 * closed documents used can go before it ages out.
 */
export class FifoCache<V> {
  readonly #limit: number;
  readonly #entries = new Map<string, V>();
  readonly #owners = new Map<string, Set<string>>();

  constructor(limit: number) {
    this.#limit = limit;
  }

  static key(kind: string, content: string): string {
    return `${kind}\u0000${content}`;
  }

  get(key: string, owner?: string): V | undefined {
    const value = this.#entries.get(key);
    if (value !== undefined && owner !== undefined) this.#own(key, owner);
    return value;
  }

  set(key: string, value: V, owner?: string): void {
    if (!this.#entries.has(key) && this.#entries.size >= this.#limit) {
      const oldest = this.#entries.keys().next();
      if (!oldest.done) this.#delete(oldest.value);
    }
    this.#entries.set(key, value);
    if (owner !== undefined) this.#own(key, owner);
  }

  /** Drops every entry that none of these owners stored or read. */
  keepOwnedBy(owners: ReadonlySet<string>): void {
    for (const key of [...this.#entries.keys()]) {
      const own = this.#owners.get(key);
      if (!own) {
        this.#delete(key);
        continue;
      }
      for (const owner of own) if (!owners.has(owner)) own.delete(owner);
      if (own.size === 0) this.#delete(key);
    }
  }

  get size(): number {
    return this.#entries.size;
  }

  clear(): void {
    this.#entries.clear();
    this.#owners.clear();
  }

  #own(key: string, owner: string): void {
    const own = this.#owners.get(key);
    if (own) own.add(owner);
    else this.#owners.set(key, new Set([owner]));
  }

  #delete(key: string): void {
    this.#entries.delete(key);
    this.#owners.delete(key);
  }
}
