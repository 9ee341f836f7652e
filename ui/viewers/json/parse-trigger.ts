import type { OutlineEntry } from '../../render/render-result';
import { jsonOutline } from './outline';
import { parseAndIndex, toParsedJson, type IndexedParse, type ParsedJson } from './parsed';
import { buildingSummary, jsonSummary, type JsonSummary } from './summary';

/** Texts this long parse on the worker so the page keeps answering. */
export const BACKGROUND_PARSE_CHARS = 1_000_000;
/** Quiet time after the last change before an edited document is parsed again. */
export const REPARSE_DELAY_MS = 150;

/** Where a parse result goes: the view state and the shell's structure slot. */
export interface JsonPublisher<D> {
  publish(doc: D, parsed: ParsedJson | null, outline: readonly OutlineEntry[], summary: JsonSummary): void;
}

export interface ParseTriggerEnvironment {
  parseInBackground(text: string): Promise<IndexedParse>;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

/**
 * Keeps the active JSON document's parse current: unchanged texts come from a per-document
 * cache, edits are parsed after a quiet spell, and large texts go to the background without
 * hiding the result already shown. Owned by the UI thread.
 */
export class JsonParseTrigger<D extends { readonly text: string }> {
  readonly #cache = new WeakMap<D, ParsedJson>();
  readonly #publisher: JsonPublisher<D>;
  readonly #env: ParseTriggerEnvironment;
  #timer: unknown = null;
  #shownDoc: D | null = null;
  #shown: ParsedJson | null = null;
  #active: D | null = null;

  constructor(publisher: JsonPublisher<D>, env: ParseTriggerEnvironment) {
    this.#publisher = publisher;
    this.#env = env;
  }

  /** Call whenever the active JSON document or its text changes. */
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

  /** Call when no JSON document is active any more: answers still arriving are only cached. */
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
      this.#publish(doc, toParsedJson(text, parseAndIndex(text)));
      return;
    }
    if (!this.#hasResult(doc)) {
      this.#shownDoc = doc;
      this.#shown = null;
      this.#publisher.publish(doc, null, [], buildingSummary(text));
    }
    void this.#env.parseInBackground(text).then((result) => {
      if (doc.text !== text) return;
      const parsed = toParsedJson(text, result);
      // An answer for a document the user has left waits in the cache for their return.
      if (this.#active === doc) this.#publish(doc, parsed);
      else this.#cache.set(doc, parsed);
    });
  }

  #publish(doc: D, parsed: ParsedJson): void {
    this.#cache.set(doc, parsed);
    this.#shownDoc = doc;
    this.#shown = parsed;
    this.#publisher.publish(doc, parsed, parsed.json ? jsonOutline(parsed.json) : [], jsonSummary(parsed));
  }
}
