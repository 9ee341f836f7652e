/** The render worker the page's first script started, as it leaves it on the window. */
export interface EarlyWorker {
  worker: Worker;
  /** The worker's code failed to load before the engine took it over. */
  failed: boolean;
}

declare global {
  interface Window {
    __NIVRA_RENDER_WORKER__?: unknown;
  }
}

/** Where the page's first script asks for the render worker; the build gives the worker this name. */
export const EARLY_WORKER_FILE = 'assets/render-worker.js';

/**
 * Takes the render worker the page's first script started off the window, so it is taken
 * once. Null when none was started, or when its code failed to load (it is ended then, and
 * the engine starts its own, which reports the failure where it is listened for).
 */
export function takeEarlyWorker(target: { __NIVRA_RENDER_WORKER__?: unknown }): Worker | null {
  const early = target.__NIVRA_RENDER_WORKER__ as EarlyWorker | undefined;
  delete target.__NIVRA_RENDER_WORKER__;
  if (!early || typeof early !== 'object' || !early.worker) return null;
  early.worker.onerror = null;
  if (!early.failed) return early.worker;
  early.worker.terminate();
  return null;
}
