import { requestText, type ParseRequest } from '../background-parser';
import type { JsonIndexParts } from './json-index';
import { parseAndIndex, type IndexedParse } from './parsed';

export type JsonWorkerRequest = ParseRequest;

/** What the worker answers; the tree's node arrays and the index arrays arrive by transfer, not by copy. */
export type JsonWorkerAnswer = { id: number } & IndexedParse;

/** The parse an answer carries, without the id it was matched by. */
export function jsonAnswerResult({ id: _id, ...result }: JsonWorkerAnswer): IndexedParse {
  return result;
}

/** The buffers of the ten node arrays and the two index arrays, which the answer hands over instead of copying. */
export function indexBuffers({ tree, lineStarts, position }: JsonIndexParts): ArrayBuffer[] {
  return [
    tree.type,
    tree.start,
    tree.end,
    tree.parent,
    tree.firstChild,
    tree.nextSibling,
    tree.childCount,
    tree.keyStart,
    tree.keyEnd,
    tree.depth,
    lineStarts,
    position,
  ].map((array) => array.buffer as ArrayBuffer);
}

/** Parses one request; returns the answer and the buffers to transfer with it. */
export function answerJsonRequest(request: JsonWorkerRequest): { answer: JsonWorkerAnswer; transfer: ArrayBuffer[] } {
  const result = parseAndIndex(requestText(request));
  return { answer: { id: request.id, ...result }, transfer: result.ok ? indexBuffers(result) : [] };
}
