import { BackgroundRenderer } from './background-render';
import { takeEarlyWorker } from './early-worker';
import { finishConversion } from './finish-conversion';
import { isMathLoaded, looksLikeMath } from './math-registry';
import { loadMath } from './math-loader';
import type { RenderEngine } from './render-engine';
import type { Conversion } from './render-result';
import { loadSanitizer } from './sanitizer';

// A frame callback runs before the paint; the timer after it runs once the frame is out.
function afterPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// Long enough that pauses in typing keep the worker and its warmed-up code, short enough
// that the heap of a large render is given back soon after the reader shows it.
const WORKER_IDLE_MS = 30_000;
// Converting a text this long leaves a few hundred MB in the worker's heap, more than the
// rest of the page holds with the document shown, and nothing collects it while the worker
// waits: it is ended sooner, at the price of a fresh worker after a pause in typing.
const LONG_TEXT_CHARACTERS = 1_000_000;
const LONG_TEXT_IDLE_MS = 5_000;

/** How long the worker waits for the next request before it is ended, after a text of `characters`. */
export function workerIdleMs(characters: number): number {
  return characters >= LONG_TEXT_CHARACTERS ? LONG_TEXT_IDLE_MS : WORKER_IDLE_MS;
}

function whenIdle(end: () => void, characters: number): () => void {
  const timer = setTimeout(end, workerIdleMs(characters));
  return () => clearTimeout(timer);
}

const renderer = new BackgroundRenderer({
  createWorker: () => takeEarlyWorker(window) ?? new Worker(new URL('./render-worker.ts', import.meta.url), { type: 'module' }),
  typeset: isMathLoaded,
  pause: afterPaint,
  whenIdle,
  now: () => performance.now(),
});

// The steps of a render on the page's timeline, beside the launch's own marks.
function mark(step: string): void {
  try {
    performance.mark(`nivra:${step}`);
  } catch {
    // Timing must never break rendering.
  }
}

/** The engine over the render worker, started now so that its code is loaded by the first render. */
export function pageEngine(): RenderEngine {
  renderer.warmUp();
  return {
    async renderMarkdown(text, options, onFirstPart, source) {
      mark('render-asked');
      const firstPart =
        onFirstPart &&
        ((part: Conversion) => {
          mark('first-part');
          onFirstPart(finishConversion(part));
        });
      const whole = await renderer.convert(text, options, firstPart, source);
      if (!whole) return null;
      mark('converted');
      // The answer's HTML was decoded in the task that received it; placing it waits for a
      // paint, so a key typed meanwhile is not held back by both.
      await afterPaint();
      return finishConversion(whole);
    },
    loadSanitizer,
    looksLikeMath,
    isMathLoaded,
    loadMath,
  };
}
