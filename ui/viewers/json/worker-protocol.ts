import type { JsonIndexParts } from './json-index';
import { parseAndIndex, type IndexedParse } from './parsed';

/** What the UI posts: the text to parse and the id its answer will carry. */
export interface JsonWorkerRequest {
  id: number;
  text: string;
}

/** What the worker answers; the tree's node arrays and the index arrays arrive by transfer, not by copy. */
export type JsonWorkerAnswer = { id: number } & IndexedParse;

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
  const result = parseAndIndex(request.text);
  return { answer: { id: request.id, ...result }, transfer: result.ok ? indexBuffers(result) : [] };
}
