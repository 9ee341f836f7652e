import { requestText, type ParseRequest } from '../background-parser';
import { parseXml } from './parse';
import type { XmlParseError, XmlParseResult, XmlTree } from './tree';

export type XmlWorkerRequest = ParseRequest;

/** What the worker answers; the tree's arrays arrive by transfer, not by copy. */
export type XmlWorkerAnswer = { id: number; ok: true; tree: XmlTree } | { id: number; ok: false; error: XmlParseError };

/** The parse result an answer carries, without the id it was matched by. */
export function xmlAnswerResult(answer: XmlWorkerAnswer): XmlParseResult {
  return answer.ok ? { ok: true, tree: answer.tree } : { ok: false, error: answer.error };
}

/** The buffers of a tree's nineteen arrays (node and attribute arrays), which the answer hands over instead of copying. */
export function treeBuffers(tree: XmlTree): ArrayBuffer[] {
  return [
    tree.type,
    tree.start,
    tree.end,
    tree.parent,
    tree.firstChild,
    tree.nextSibling,
    tree.childCount,
    tree.depth,
    tree.nameStart,
    tree.nameEnd,
    tree.contentStart,
    tree.contentEnd,
    tree.attrFirst,
    tree.attrCount,
    tree.selfClosing,
    tree.attrNameStart,
    tree.attrNameEnd,
    tree.attrValueStart,
    tree.attrValueEnd,
  ].map((array) => array.buffer as ArrayBuffer);
}

/** Parses one request; returns the answer and the buffers to transfer with it. */
export function answerXmlRequest(request: XmlWorkerRequest): { answer: XmlWorkerAnswer; transfer: ArrayBuffer[] } {
  const result = parseXml(requestText(request));
  if (!result.ok) return { answer: { id: request.id, ok: false, error: result.error }, transfer: [] };
  return { answer: { id: request.id, ok: true, tree: result.tree }, transfer: treeBuffers(result.tree) };
}
