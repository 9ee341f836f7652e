/**
 * What decides the current section: a source line, whose section is the last one starting at
 * or above it, or, in a tree, the outline ids of the node in view and of its ancestors,
 * innermost first, whose section is the innermost of them the outline lists.
 */
export type SectionMark = { readonly line: number } | { readonly within: readonly string[] };

/** Where the reader is: the line at the top of the primary pane, how far through, and the editor's cursor. */
export class ReadingPosition {
  #topLine = $state(0);
  #progress = $state(0);
  #mark = $state.raw<SectionMark>({ line: 0 });
  #cursor = $state.raw({ line: 1, col: 1 });
  #vimMode = $state<string | null>(null);

  get topLine(): number {
    return this.#topLine;
  }

  /** Fraction of the document scrolled past, 0 to 1. */
  get progress(): number {
    return this.#progress;
  }

  /** Where the current section is read off; the top line unless the pane said otherwise. */
  get mark(): SectionMark {
    return this.#mark;
  }

  get cursor(): { line: number; col: number } {
    return this.#cursor;
  }

  /** The editor's Vim mode ("NORMAL", "INSERT"…), or null while Vim's keys are off. */
  get vimMode(): string | null {
    return this.#vimMode;
  }

  /** The primary pane moved; `progress` is left alone when the pane does not know it. */
  moved(line: number, progress?: number, mark?: SectionMark): void {
    this.#topLine = line;
    if (progress !== undefined) this.#progress = progress;
    this.#mark = mark ?? { line };
  }

  cursorMoved(line: number, col: number): void {
    this.#cursor = { line, col };
  }

  vimModeChanged(mode: string | null): void {
    this.#vimMode = mode;
  }
}
