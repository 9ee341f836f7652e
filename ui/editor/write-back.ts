import type { Document } from '../model/document.svelte';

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

  /** Typing happened in `doc`: restart the wait, but never past the longest wait from the first unwritten key. */
  changed(doc: Document): void {
    const at = this.#now();
    if (this.#pending === null) {
      this.#pending = doc;
      this.#deadline = at + this.#longestWait;
    }
    this.#stopTimer();
    this.#timer = setTimeout(() => this.flush(), Math.max(0, Math.min(this.#delay, this.#deadline - at)));
  }

  /** Writes waiting typing now; nothing when none waits. */
  flush(): void {
    const doc = this.#pending;
    this.cancel();
    doc?.setTextFromEditor(this.#read());
  }

  /** Drops waiting typing: the document's own text wins. */
  cancel(): void {
    this.#stopTimer();
    this.#pending = null;
  }

  #stopTimer(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }
}
