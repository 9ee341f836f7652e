import type { ChangeSet } from '@codemirror/state';
import type { Document } from '../model/document.svelte';
import type { TextEdit } from '../model/text-change';

/** Quiet time after the last keystroke before typing reaches the document. */
export const WRITE_BACK_DELAY = 120;
/** Longest time typing waits for a pause: steady typing still reaches the document (and its drafts). */
export const WRITE_BACK_LONGEST_WAIT = 1000;

/**
 * Carries the editor's typing into its document once the typist pauses, so the document's
 * text (and what hangs off it: render, dirty flag, outline, drafts) is not recomputed on
 * every keystroke. Until then the document lags the editor; `flush` closes the gap.
 */
export class WriteBack {
  readonly #read: () => string;
  readonly #delay: number;
  readonly #longestWait: number;
  readonly #now: () => number;
  #pending: Document | null = null;
  #timer: ReturnType<typeof setTimeout> | null = null;
  #deadline = 0;
  /** The typing waiting, composed; null once it is not known (an outside change came between). */
  #changes: ChangeSet | null = null;

  /** `read` gives the editor's whole text at the moment of writing. */
  constructor(read: () => string, delay = WRITE_BACK_DELAY, longestWait = WRITE_BACK_LONGEST_WAIT, now = Date.now) {
    this.#read = read;
    this.#delay = delay;
    this.#longestWait = longestWait;
    this.#now = now;
  }

  /** The document typing is waiting to be written into. */
  get pending(): Document | null {
    return this.#pending;
  }

  /**
   * Typing happened in `doc`, making `changes` (null when unknown): restart the wait, but
   * never past the longest wait from the first unwritten key.
   */
  changed(doc: Document, changes: ChangeSet | null = null): void {
    const at = this.#now();
    if (this.#pending === null) {
      this.#pending = doc;
      this.#deadline = at + this.#longestWait;
      this.#changes = changes;
    } else if (this.#changes && changes && this.#changes.newLength === changes.length) {
      this.#changes = this.#changes.compose(changes);
    } else {
      this.#changes = null;
    }
    this.#stopTimer();
    this.#timer = setTimeout(() => this.flush(), Math.max(0, Math.min(this.#delay, this.#deadline - at)));
  }

  /** Writes waiting typing now; nothing when none waits. */
  flush(): void {
    const doc = this.#pending;
    const changes = this.#changes;
    this.cancel();
    doc?.setTextFromEditor(this.#read(), changes && sequentialEdits(changes));
  }

  /** Drops waiting typing: the document's own text wins. */
  cancel(): void {
    this.#stopTimer();
    this.#pending = null;
    this.#changes = null;
  }

  #stopTimer(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }
}

/** A change set as edits applied one after another, each in the positions the ones before it left. */
export function sequentialEdits(changes: ChangeSet): TextEdit[] {
  const edits: TextEdit[] = [];
  changes.iterChanges((fromA, toA, fromB, _toB, inserted) => {
    edits.push({ from: fromB, to: fromB + (toA - fromA), insert: inserted.toString() });
  });
  return edits;
}
