/** Whether the reader is still placing a long render in slices, and a wait for it to finish. */
export class ReaderPlacement {
  #busy = false;
  #waiting: (() => void)[] = [];

  set(busy: boolean): void {
    this.#busy = busy;
    if (busy) return;
    const waiting = this.#waiting;
    this.#waiting = [];
    for (const resolve of waiting) resolve();
  }

  /** Resolves once no placement is under way. */
  done(): Promise<void> {
    return this.#busy ? new Promise((resolve) => this.#waiting.push(resolve)) : Promise.resolve();
  }
}
