import type { OutlineEntry } from '../render/render-result';

/** Texts this long parse on the worker so the page keeps answering. */
export const BACKGROUND_PARSE_CHARS = 1_000_000;
/** Quiet time after the last change before an edited document is parsed again. */
export const REPARSE_DELAY_MS = 150;

/** Where a parse result goes: the view state and the shell's structure slot. */
export interface StructurePublisher<D, P, S> {
  publish(doc: D, parsed: P | null, outline: readonly OutlineEntry[], summary: S): void;
}

export interface ParseTriggerEnvironment<R> {
  parseInBackground(text: string): Promise<R>;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

/** One structured format: its parser and what is published of a parse. */
export interface StructureFormat<R, P extends { readonly text: string }, S> {
  parse(text: string): R;
  /** The views' form of a parse result of `text`. */
  toParsed(text: string, result: R): P;
  outline(parsed: P): readonly OutlineEntry[];
  summary(parsed: P): S;
  /** The summary shown while a first background parse runs. */
  building(text: string): S;
}

/**
 * Keeps the active structured document's parse current: unchanged texts come from a per-document
 * cache, edits are parsed after a quiet spell, and large texts go to the background without
 * hiding the result already shown. Owned by the UI thread.
 */
export class ParseTrigger<D extends { readonly text: string }, R, P extends { readonly text: string }, S> {
  readonly #cache = new WeakMap<D, P>();
  readonly #format: StructureFormat<R, P, S>;
  readonly #publisher: StructurePublisher<D, P, S>;
  readonly #env: ParseTriggerEnvironment<R>;
  #timer: unknown = null;
  #shownDoc: D | null = null;
  #shown: P | null = null;
  #active: D | null = null;

  constructor(format: StructureFormat<R, P, S>, publisher: StructurePublisher<D, P, S>, env: ParseTriggerEnvironment<R>) {
    this.#format = format;
    this.#publisher = publisher;
    this.#env = env;
  }

  /** Call whenever the active document of this format or its text changes. */
  run(doc: D): void {
    this.cancel();
    this.#active = doc;
    const text = doc.text;
    const cached = this.#cache.get(doc);
    if (cached && cached.text === text) {
      if (this.#shownDoc !== doc || this.#shown !== cached) this.#publish(doc, cached);
      return;
    }
    if (this.#hasResult(doc)) {
      this.#timer = this.#env.setTimer(() => {
        this.#timer = null;
        if (doc.text === text) this.#parse(doc, text);
      }, REPARSE_DELAY_MS);
    } else {
      this.#parse(doc, text);
    }
  }

  /** Call when no document of this format is active any more: answers still arriving are only cached. */
  leave(): void {
    this.cancel();
    this.#active = null;
  }

  /** Drops a pending re-parse. */
  cancel(): void {
    if (this.#timer === null) return;
    this.#env.clearTimer(this.#timer);
    this.#timer = null;
  }

  #hasResult(doc: D): boolean {
    return this.#shownDoc === doc && this.#shown !== null;
  }

  #parse(doc: D, text: string): void {
    if (text.length < BACKGROUND_PARSE_CHARS) {
      this.#publish(doc, this.#format.toParsed(text, this.#format.parse(text)));
      return;
    }
    if (!this.#hasResult(doc)) {
      this.#shownDoc = doc;
      this.#shown = null;
      this.#publisher.publish(doc, null, [], this.#format.building(text));
    }
    void this.#env.parseInBackground(text).then((result) => {
      if (doc.text !== text) return;
      const parsed = this.#format.toParsed(text, result);
      // An answer for a document the user has left waits in the cache for their return.
      if (this.#active === doc) this.#publish(doc, parsed);
      else this.#cache.set(doc, parsed);
    });
  }

  #publish(doc: D, parsed: P): void {
    this.#cache.set(doc, parsed);
    this.#shownDoc = doc;
    this.#shown = parsed;
    this.#publisher.publish(doc, parsed, this.#format.outline(parsed), this.#format.summary(parsed));
  }
}
