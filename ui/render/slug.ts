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

/** Hands out slugs unique within one render; a new instance per render keeps ids stable. */
export class HeadingSlugger {
  // Every key is a slug already handed out; the value is the last suffix tried for it.
  #suffixes = new Map<string, number>();

  /** A slug for `text` that this instance has not returned before. */
  unique(text: string): string {
    const base = slugify(text) || 'section';
    let suffix = this.#suffixes.get(base) ?? 0;
    let candidate = base;
    while (this.#suffixes.has(candidate)) {
      suffix += 1;
      candidate = `${base}-${suffix}`;
    }
    this.#suffixes.set(base, suffix);
    if (!this.#suffixes.has(candidate)) this.#suffixes.set(candidate, 0);
    return candidate;
  }
}
