import type { OutlineEntry } from '../render/render-result';

/**
 * The outline and summary of the last structured (non-Markdown) document that was parsed.
 * Readers use them only while `doc` is the active document.
 */
export class StructureSlot<S = unknown> {
  #doc = $state.raw<object | null>(null);
  #outline = $state.raw<readonly OutlineEntry[]>([]);
  #summary = $state.raw<S | null>(null);

  get doc(): object | null {
    return this.#doc;
  }

  get outline(): readonly OutlineEntry[] {
    return this.#outline;
  }

  get summary(): S | null {
    return this.#summary;
  }

  publish(doc: object, outline: readonly OutlineEntry[], summary: S): void {
    this.#doc = doc;
    this.#outline = outline;
    this.#summary = summary;
  }
}
