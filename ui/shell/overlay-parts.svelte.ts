export const OVERLAY_LOAD_FAILED = 'This panel could not be loaded. Check your connection.';

/** How long to wait for an idle moment where the engine has no idle callbacks. */
const IDLE_FALLBACK_MS = 500;

export interface OverlayEnvironment {
  whenIdle(callback: () => void): void;
}

const pageEnvironment: OverlayEnvironment = {
  whenIdle: (callback) => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(() => callback());
    else setTimeout(callback, IDLE_FALLBACK_MS);
  },
};

/**
 * The overlay components, loaded the first time an overlay opens or, once launch has
 * settled, when the page is idle. A failed load is forgotten so the next need tries again;
 * only a load the user is waiting for reports its failure.
 */
export class OverlayParts<Parts> {
  #parts = $state.raw<Parts | null>(null);
  #loading: Promise<void> | null = null;

  constructor(
    private readonly load: () => Promise<Parts>,
    private readonly reportFailure: (message: string) => void,
    private readonly environment: OverlayEnvironment = pageEnvironment,
  ) {}

  get parts(): Parts | null {
    return this.#parts;
  }

  need(): void {
    void this.#start(true);
  }

  preloadWhenIdle(): void {
    this.environment.whenIdle(() => void this.#start(false));
  }

  #start(report: boolean): Promise<void> {
    if (this.#parts) return Promise.resolve();
    this.#loading ??= this.load()
      .then((parts) => {
        this.#parts = parts;
      })
      .finally(() => (this.#loading = null));
    return this.#loading.catch((error: unknown) => {
      if (!report) return;
      console.error(error);
      this.reportFailure(OVERLAY_LOAD_FAILED);
    });
  }
}
