/**
 * Long work on the page's thread runs in slices about this long and then gives the thread
 * back, so input and painting keep up while a large text is cut, searched or decoded.
 */
export const SLICE_MS = 12;

/** Answers whether the slice that starts now still has time left. */
export function sliceDeadline(now: () => number = () => performance.now()): () => boolean {
  const until = now() + SLICE_MS;
  return () => now() < until;
}

/** The time spent in the current slice, for loops that check it only every so often. */
export class SliceClock {
  #start: number;

  constructor(private readonly now: () => number) {
    this.#start = now();
  }

  /** Whether the slice has run its time and the thread should be given back. */
  get spent(): boolean {
    return this.now() - this.#start > SLICE_MS;
  }

  /** Starts the next slice, after the thread was given back. */
  restart(): void {
    this.#start = this.now();
  }
}

/**
 * Resolves in a later task, after the event loop has had a turn. A timer, not a message to
 * itself: the engine takes keys typed meanwhile between timers, while messages posted back
 * to back keep them waiting.
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/**
 * Resolves in a later task reached by a message to itself: after any due paint, without the
 * delay that nested timers get, for work that must not lose time between its slices.
 */
export function nextMessageTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
