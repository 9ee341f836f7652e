import type { ColourAnswer, ColourRequest } from './colour-messages';
import { colourAnswer } from './highlighter';

// Blocks come one at a time: the page posts the next only after the last answer, or ends
// this worker when a block takes too long and starts another.
addEventListener('message', (event: MessageEvent<ColourRequest>) => postMessage(colourAnswer(event.data)));
postMessage({ kind: 'ready' } satisfies ColourAnswer);
