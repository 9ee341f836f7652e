import type { ChangeSet, Text } from '@codemirror/state';

/**
 * The editor's text as one string that follows its changes. Reading it applies what changed
 * since the last reading to the last string, a few slices, instead of joining every line
 * of the editor's text again; the engine keeps the result as pieces until something reads
 * through it. The chain is kept by the identity of the editor's texts (immutable), so a new
 * state breaks it and the next reading joins the lines once.
 */
export class LiveText {
  /** The editor text `#string` spells. */
  #base: Text | null = null;
  #string = '';
  /** The editor text the changes lead to, and the changes from `#base`. */
  #latest: Text | null = null;
  #changes: ChangeSet | null = null;

  /**
   * Takes the string the editor text was made from as a starting point. The editor reads
   * every line break as "\n", so a string with carriage returns is not taken.
   */
  start(doc: Text, string: string): void {
    if (string.length === doc.length && !string.includes('\r')) this.#set(doc, string);
    else this.#base = this.#latest = this.#changes = null;
  }

  #set(doc: Text, string: string): void {
    this.#base = this.#latest = doc;
    this.#string = string;
    this.#changes = null;
  }

  /** The editor text went from `before` to `after` through `changes`. */
  changed(before: Text, after: Text, changes: ChangeSet): void {
    if (this.#latest !== before) return;
    this.#changes = this.#changes ? this.#changes.compose(changes) : changes;
    this.#latest = after;
  }

  /** The text of `doc` as a string. */
  read(doc: Text): string {
    if (doc === this.#base) return this.#string;
    if (doc !== this.#latest || !this.#changes) {
      this.#set(doc, doc.toString());
      return this.#string;
    }
    const previous = this.#string;
    let string = '';
    let at = 0;
    this.#changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
      string += previous.slice(at, fromA) + inserted.toString();
      at = toA;
    });
    string += previous.slice(at);
    this.#set(doc, string);
    return string;
  }
}
