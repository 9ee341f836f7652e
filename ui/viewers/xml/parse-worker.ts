import { answerXmlRequest, type XmlWorkerRequest } from './worker-protocol';

addEventListener('message', (event: MessageEvent<XmlWorkerRequest>) => {
  const { answer, transfer } = answerXmlRequest(event.data);
  postMessage(answer, { transfer });
});
