import type { Document } from '../model/document.svelte';
import { EMPTY_TRAIL, jumpedFrom, stepBack, stepForward, type Trail, type TrailStep } from '../model/reading-trail';

export interface ReadingHistoryEnvironment {
  /** The document whose trail counts: the active one. */
  activeDocument(): Document | null;
  /** The open documents; the trails of the others are let go. */
  openDocuments(): readonly Document[];
  /** The line at the primary pane's reading mark; null while no pane shows the document. */
  here(): number | null;
  /** Brings every visible pane to the line. */
  goTo(line: number): void;
}

/**
 * Each tab's trail of places left by jumps within its document (links to sections and
 * footnotes, outline and palette jumps), for Back and Forward. Ordinary scrolling leaves no
 * place behind; it only changes where a step starts from.
 */
export class ReadingHistory {
  readonly #env: ReadingHistoryEnvironment;
  #trails = $state.raw<ReadonlyMap<Document, Trail>>(new Map());

  constructor(env: ReadingHistoryEnvironment) {
    this.#env = env;
  }

  /** To be told just before a jump within the active document, while the view is still where it leaves. */
  jumped(): void {
    const doc = this.#env.activeDocument();
    const here = this.#env.here();
    if (doc && here !== null) this.#store(doc, jumpedFrom(this.#trail(doc), here));
  }

  get canGoBack(): boolean {
    return this.#step(stepBack) !== null;
  }

  get canGoForward(): boolean {
    return this.#step(stepForward) !== null;
  }

  /** Returns to the place of the last jump; answers whether there was one. */
  back(): boolean {
    return this.#go(stepBack);
  }

  /** Goes again where the last step back came from; answers whether there was such a place. */
  forward(): boolean {
    return this.#go(stepForward);
  }

  #trail(doc: Document): Trail {
    return this.#trails.get(doc) ?? EMPTY_TRAIL;
  }

  #step(direction: (trail: Trail, here: number) => TrailStep | null): TrailStep | null {
    const doc = this.#env.activeDocument();
    const here = this.#env.here();
    return doc && here !== null ? direction(this.#trail(doc), here) : null;
  }

  #go(direction: (trail: Trail, here: number) => TrailStep | null): boolean {
    const doc = this.#env.activeDocument();
    const step = this.#step(direction);
    if (!doc || !step) return false;
    this.#store(doc, step.trail);
    this.#env.goTo(step.line);
    return true;
  }

  #store(doc: Document, trail: Trail): void {
    const trails = new Map<Document, Trail>();
    for (const open of this.#env.openDocuments()) {
      const kept = open === doc ? trail : this.#trails.get(open);
      if (kept) trails.set(open, kept);
    }
    this.#trails = trails;
  }
}
