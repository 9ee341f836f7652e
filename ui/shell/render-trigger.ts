import type { Document } from '../model/document.svelte';
import type { RenderRequest } from '../render/render-scheduler.svelte';

/**
 * Builds the render requests for the active document. A request is immediate when the
 * revision or a render setting differs from the previous one: loads, reloads, task toggles,
 * tab switches and setting changes show at once, typing waits for a pause.
 */
export class RenderTrigger {
  #previous: { revision: number | null; boldAsHeadings: boolean; math: boolean } | null = null;

  request(doc: Document | null, boldAsHeadings: boolean, math: boolean): RenderRequest {
    const revision = doc?.revision ?? null;
    const previous = this.#previous;
    const immediate = !previous || previous.revision !== revision || previous.boldAsHeadings !== boldAsHeadings || previous.math !== math;
    this.#previous = { revision, boldAsHeadings, math };
    return { doc, text: doc?.text ?? '', boldAsHeadings, math, immediate };
  }
}
