import { loadOnce } from '../editor/load-editor';

export type OverlayComponents = typeof import('./overlay-components');

/**
 * The overlays' code, kept out of the page until an overlay opens or the UI is idle after
 * launch. A failed load is forgotten, so the next need tries again.
 */
export class OverlayParts {
  readonly #load: () => Promise<OverlayComponents>;
  #loaded = $state.raw<OverlayComponents | null>(null);

  constructor(load: () => Promise<OverlayComponents>) {
    this.#load = loadOnce(load);
  }

  get loaded(): OverlayComponents | null {
    return this.#loaded;
  }

  /** Loads the components; `onFailure` hears of a failed load, which is otherwise only logged. */
  need(onFailure?: (error: unknown) => void): void {
    if (this.#loaded) return;
    this.#load().then(
      (components) => (this.#loaded = components),
      (error: unknown) => {
        console.error(error);
        onFailure?.(error);
      },
    );
  }
}

/** Runs `task` when the page is idle, or after a short wait where idle callbacks are missing. */
export function whenIdle(task: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(() => task());
  else setTimeout(task, 500);
}
