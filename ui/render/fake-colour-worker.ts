// A colouring worker for tests, on the test's own thread: it answers with the real
// highlighter after a zero-delay timer, as a message would come, and never answers the
// blocks a test calls hostile, as a worker stuck in a superlinear grammar would not.
import type { ColourAnswer, ColourRequest } from './colour-messages';
import type { ColourWorkerPort } from './colour-scheduler';
import type { HighlightEnvironment } from './highlight-blocks';
import { colourAnswer, knowsLanguage } from './highlighter';

export class FakeColourWorker implements ColourWorkerPort {
  onmessage: ((event: MessageEvent<ColourAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  readonly #hostile: (text: string) => boolean;
  readonly #colouring: FakeColouring;

  constructor(hostile: (text: string) => boolean, colouring: FakeColouring) {
    this.#hostile = hostile;
    this.#colouring = colouring;
    this.#post({ kind: 'ready' });
  }

  postMessage(request: ColourRequest): void {
    this.#colouring.requested.push(request.text);
    if (this.#hostile(request.text)) return;
    if (knowsLanguage(request.language)) this.#colouring.coloured.push(request.text);
    this.#post(colourAnswer(request));
  }

  terminate(): void {
    this.terminated = true;
  }

  #post(answer: ColourAnswer): void {
    setTimeout(() => {
      if (!this.terminated) this.onmessage?.(new MessageEvent('message', { data: answer }));
    }, 0);
  }
}

export interface FakeColouring {
  env: HighlightEnvironment;
  /** Every worker started, in order. */
  workers: FakeColourWorker[];
  /** The texts of the blocks sent to the workers, in order. */
  requested: string[];
  /** The texts the highlighter coloured, in order. */
  coloured: string[];
  /** Each load of the token style sheet. */
  styleLoads: number;
}

/**
 * An environment over fake workers and the page's timers (which tests may fake): blocks for
 * which `hostile` holds are never answered, so they run past their budget.
 */
export function fakeColouring(hostile: (text: string) => boolean = () => false): FakeColouring {
  const colouring: FakeColouring = {
    workers: [],
    requested: [],
    coloured: [],
    styleLoads: 0,
    env: {
      createWorker: () => {
        const worker = new FakeColourWorker(hostile, colouring);
        colouring.workers.push(worker);
        return worker;
      },
      after: (ms, fire) => {
        const timer = setTimeout(fire, ms);
        return () => clearTimeout(timer);
      },
      now: () => Date.now(),
      loadStyles: async () => {
        colouring.styleLoads += 1;
      },
    },
  };
  return colouring;
}
