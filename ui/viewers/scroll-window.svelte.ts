/**
 * The scroll offset and visible height of a virtualized list's scroller: the size is observed,
 * and scroll events are taken at most once per animation frame.
 */
export class ScrollWindow {
  #scrollTop = $state(0);
  #height = $state(600);
  #frame = 0;

  get scrollTop(): number {
    return this.#scrollTop;
  }

  /** The visible height; 600 px until measured. */
  get height(): number {
    return this.#height;
  }

  /** Starts observing the scroller's size; returns the teardown, which also drops a pending frame. */
  attach(target: HTMLElement): () => void {
    this.#height = target.clientHeight || this.#height;
    const observer = new ResizeObserver(() => (this.#height = target.clientHeight || this.#height));
    observer.observe(target);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(this.#frame);
      this.#frame = 0;
    };
  }

  /** Call from the scroller's scroll events; `after` runs once the new offset is recorded. */
  scrolled(target: HTMLElement, after: () => void): void {
    if (this.#frame) return;
    this.#frame = requestAnimationFrame(() => {
      this.#frame = 0;
      this.#scrollTop = target.scrollTop;
      after();
    });
  }
}
