/**
 * The fragment-safe form of a heading text. Runs of white space are not collapsed, so
 * "A & B" gives "a--b"; the reader resolves in-document links with the same function.
 */
export function slugify(text: string): string {
  return text
    .normalize('NFC')
    .toLowerCase()
    .trim()
    .replace(/[^\p{L}\p{M}\p{N}\s_-]/gu, '')
    .replace(/\s/gu, '-');
}

/** What hands out heading slugs during a render. */
export interface Slugs {
  unique(text: string): string;
}

/** Hands out slugs unique within one render; a new instance per render keeps ids stable. */
export class HeadingSlugger implements Slugs {
  // Every key is a slug already handed out; the value is the last suffix tried for it.
  #suffixes = new Map<string, number>();
  // What `unique` changed since `begin`, to take back: each key with its value before.
  #journal: [string, number | undefined][] | null = null;

  /** A slug for `text` that this instance has not returned before. */
  unique(text: string): string {
    const base = slugify(text) || 'section';
    let suffix = this.#suffixes.get(base) ?? 0;
    let candidate = base;
    while (this.#suffixes.has(candidate)) {
      suffix += 1;
      candidate = `${base}-${suffix}`;
    }
    this.#set(base, suffix);
    if (!this.#suffixes.has(candidate)) this.#set(candidate, 0);
    return candidate;
  }

  /**
   * Remembers what the slugs handed out from now on change, so that `undo` can take them
   * back: a part of a document converted apart tries the ids it had before it is converted again.
   */
  begin(): void {
    this.#journal = [];
  }

  /** Keeps the slugs handed out since `begin`. */
  keep(): void {
    this.#journal = null;
  }

  /** Takes back the slugs handed out since `begin`. */
  undo(): void {
    for (const [key, value] of (this.#journal ?? []).reverse()) {
      if (value === undefined) this.#suffixes.delete(key);
      else this.#suffixes.set(key, value);
    }
    this.#journal = null;
  }

  #set(key: string, value: number): void {
    this.#journal?.push([key, this.#suffixes.get(key)]);
    this.#suffixes.set(key, value);
  }
}
