/** A request to show a place of the text: an offset, or the range `offset`..`to`. */
export interface GoToRequest {
  offset: number;
  to: number;
  serial: number;
}

/**
 * The last published parse result of one structured format and the latest navigation request.
 * Views show the result only while `doc` is the active document.
 */
export class StructuredState<D extends object, P> {
  #doc = $state.raw<D | null>(null);
  #parsed = $state.raw<P | null>(null);
  #goTo = $state.raw<GoToRequest | null>(null);
  #serial = 0;

  get doc(): D | null {
    return this.#doc;
  }

  /** The published result; null while the document's first background parse runs. */
  get parsed(): P | null {
    return this.#parsed;
  }

  get goTo(): GoToRequest | null {
    return this.#goTo;
  }

  get serial(): number {
    return this.#serial;
  }

  publish(doc: D, parsed: P | null): void {
    this.#doc = doc;
    this.#parsed = parsed;
  }

  requestGoTo(offset: number, to = offset): void {
    this.#serial += 1;
    this.#goTo = { offset, to, serial: this.#serial };
  }
}
