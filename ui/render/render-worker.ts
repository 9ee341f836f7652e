import { loadMathPlugin } from './math-plugin';
import type { RenderWorkerRequest } from './render-messages';
import { answerRenderRequest, type KeptText } from './render-protocol';

// The text of the document rendered last, which later requests send only the edits to.
const kept: KeptText = { render: null, options: '' };

// Requests are answered one at a time, in order: the page posts the next only after the last answer.
addEventListener('message', (event: MessageEvent<RenderWorkerRequest>) => {
  void answerRenderRequest(event.data, (answer, transfer) => postMessage(answer, { transfer }), loadMathPlugin, kept);
});
