import { BackgroundRenderer } from './background-render';
import { finishConversion } from './finish-conversion';
import { isMathLoaded, looksLikeMath } from './math-registry';
import { loadMath } from './math-loader';
import type { RenderEngine } from './render-engine';
import { loadSanitizer } from './sanitizer';

// A frame callback runs before the paint; the timer after it runs once the frame is out.
function afterPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// Long enough that pauses in typing keep the worker and its warmed-up code, short enough
// that the heap of a large render is given back soon after the reader shows it.
const WORKER_IDLE_MS = 30_000;

function whenIdle(end: () => void): () => void {
  const timer = setTimeout(end, WORKER_IDLE_MS);
  return () => clearTimeout(timer);
}

const renderer = new BackgroundRenderer({
  createWorker: () => new Worker(new URL('./render-worker.ts', import.meta.url), { type: 'module' }),
  typeset: isMathLoaded,
  pause: afterPaint,
  whenIdle,
  now: () => performance.now(),
});

/** The engine over the render worker, started now so that its code is loaded by the first render. */
export function pageEngine(): RenderEngine {
  renderer.warmUp();
  return {
    async renderMarkdown(text, options, onFirstPart) {
      const whole = await renderer.convert(text, options, onFirstPart && ((part) => onFirstPart(finishConversion(part))));
      return whole && finishConversion(whole);
    },
    loadSanitizer,
    looksLikeMath,
    isMathLoaded,
    loadMath,
  };
}
