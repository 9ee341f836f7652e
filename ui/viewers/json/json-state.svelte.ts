import type { Document } from '../../model/document.svelte';
import type { ParsedJson } from './parsed';

/** A request to show a place of the text: an offset, or the range `offset`..`to`. */
export interface JsonGoTo {
  offset: number;
  to: number;
  serial: number;
}

/**
 * The last published JSON result and the latest navigation request. Views show the result
 * only while `doc` is the active document.
 */
export class JsonState<D extends object = object> {
  #doc = $state.raw<D | null>(null);
  #parsed = $state.raw<ParsedJson | null>(null);
  #goTo = $state.raw<JsonGoTo | null>(null);
  #serial = 0;

  get doc(): D | null {
    return this.#doc;
  }

  /** The published result; null while the document's first background parse runs. */
  get parsed(): ParsedJson | null {
    return this.#parsed;
  }

  get goTo(): JsonGoTo | null {
    return this.#goTo;
  }

  get serial(): number {
    return this.#serial;
  }

  publish(doc: D, parsed: ParsedJson | null): void {
    this.#doc = doc;
    this.#parsed = parsed;
  }

  requestGoTo(offset: number, to = offset): void {
    this.#serial += 1;
    this.#goTo = { offset, to, serial: this.#serial };
  }
}

/** The UI's one JSON state. */
export const jsonState = new JsonState<Document>();
