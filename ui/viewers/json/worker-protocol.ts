import { parseJson } from './parse';
import type { JsonParseError, JsonTree } from './tree';

/** What the UI posts: the text to parse and the id its answer will carry. */
export interface JsonWorkerRequest {
  id: number;
  text: string;
}

/** What the worker answers; the tree's node arrays arrive by transfer, not by copy. */
export type JsonWorkerAnswer = { id: number; ok: true; tree: JsonTree } | { id: number; ok: false; error: JsonParseError };

/** The buffers of a tree's ten node arrays, which the answer hands over instead of copying. */
export function treeBuffers(tree: JsonTree): ArrayBuffer[] {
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
  ].map((array) => array.buffer as ArrayBuffer);
}

/** Parses one request; returns the answer and the buffers to transfer with it. */
export function answerJsonRequest(request: JsonWorkerRequest): { answer: JsonWorkerAnswer; transfer: ArrayBuffer[] } {
  const result = parseJson(request.text);
  if (!result.ok) return { answer: { id: request.id, ok: false, error: result.error }, transfer: [] };
  return { answer: { id: request.id, ok: true, tree: result.tree }, transfer: treeBuffers(result.tree) };
}
