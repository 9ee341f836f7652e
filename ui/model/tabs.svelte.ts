import type { Document } from './document.svelte';

/** The open documents in tab order and the active one. The list is replaced on every change. */
export class TabStore {
  #documents = $state.raw<readonly Document[]>([]);
  #activeId = $state<string | null>(null);

  readonly active: Document | null = $derived(this.#documents.find((doc) => doc.id === this.#activeId) ?? null);
  readonly dirtyDocuments: readonly Document[] = $derived(this.#documents.filter((doc) => doc.dirty));

  get documents(): readonly Document[] {
    return this.#documents;
  }

  get activeId(): string | null {
    return this.#activeId;
  }

  get(id: string): Document | undefined {
    return this.#documents.find((doc) => doc.id === id);
  }

  /** The first document showing the file with that id. */
  findByRefId(fileId: string): Document | undefined {
    return this.#documents.find((doc) => doc.ref?.id === fileId);
  }

  /**
   * Inserts the document after `after` when that is still open, else after the active
   * document, else at the end; activates it unless told not to.
   */
  add(doc: Document, options: { after?: Document | null; activate?: boolean } = {}): void {
    if (this.#documents.includes(doc)) {
      if (options.activate ?? true) this.#activeId = doc.id;
      return;
    }
    const list = this.#documents;
    const anchor = options.after && list.includes(options.after) ? options.after : this.active;
    const index = anchor ? list.indexOf(anchor) + 1 : list.length;
    this.#documents = [...list.slice(0, index), doc, ...list.slice(index)];
    if (options.activate ?? true) this.#activeId = doc.id;
  }

  activate(id: string): void {
    if (this.get(id)) this.#activeId = id;
  }

  /** Moves the document to the index, clamped to the list without it. */
  move(id: string, index: number): void {
    const doc = this.get(id);
    if (!doc) return;
    const rest = this.#documents.filter((other) => other !== doc);
    const at = Math.min(Math.max(Math.trunc(index) || 0, 0), rest.length);
    this.#documents = [...rest.slice(0, at), doc, ...rest.slice(at)];
  }

  /** The document `delta` tabs away, wrapping at both ends; nothing with fewer than two tabs. */
  neighbour(id: string, delta: number): Document | undefined {
    const list = this.#documents;
    const index = list.findIndex((doc) => doc.id === id);
    if (index < 0 || list.length < 2) return undefined;
    const length = list.length;
    return list[(((index + delta) % length) + length) % length];
  }

  /**
   * Takes the document out. When it was active, the tab that moves into its place becomes
   * active, else the one before it.
   */
  remove(id: string): Document | null {
    const list = this.#documents;
    const index = list.findIndex((doc) => doc.id === id);
    if (index < 0) return null;
    const doc = list[index];
    const rest = [...list.slice(0, index), ...list.slice(index + 1)];
    this.#documents = rest;
    if (this.#activeId === id) this.#activeId = (rest[index] ?? rest[index - 1] ?? null)?.id ?? null;
    return doc;
  }
}

/** The UI's one tab store. */
export const tabStore = new TabStore();
