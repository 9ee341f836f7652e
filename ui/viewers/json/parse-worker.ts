import { answerJsonRequest, type JsonWorkerRequest } from './worker-protocol';

addEventListener('message', (event: MessageEvent<JsonWorkerRequest>) => {
  const { answer, transfer } = answerJsonRequest(event.data);
  postMessage(answer, { transfer });
});
