/** Where the reader is: the line at the top of the primary pane, how far through, and the editor's cursor. */
export class ReadingPosition {
  #topLine = $state(0);
  #progress = $state(0);
  #cursor = $state.raw({ line: 1, col: 1 });

  get topLine(): number {
    return this.#topLine;
  }

  /** Fraction of the document scrolled past, 0 to 1. */
  get progress(): number {
    return this.#progress;
  }

  get cursor(): { line: number; col: number } {
    return this.#cursor;
  }

  /** The primary pane moved; `progress` is left alone when the pane does not know it. */
  moved(line: number, progress?: number): void {
    this.#topLine = line;
    if (progress !== undefined) this.#progress = progress;
  }

  cursorMoved(line: number, col: number): void {
    this.#cursor = { line, col };
  }
}
