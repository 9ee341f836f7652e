import { lastAtMost } from '../virtual-window';
import { keyName } from './key-name';
import { linkNodes } from './node-links';
import { JsonKind, type JsonTape, type JsonTree } from './tree';

/** What an index adds to a tree; plain arrays, so a worker can build them and hand them over. */
export interface JsonIndexParts {
  tree: JsonTree;
  /** 0 and the offset after every LF. */
  lineStarts: Uint32Array;
  /** Each node's zero-based index among its parent's members; 0 for the root. */
  position: Uint32Array;
}

/** A successful parse prepared for the views: the nodes' links, line starts and each node's place among its siblings. */
export interface JsonIndex extends JsonIndexParts {
  text: string;
}

/** Offsets where lines begin: 0 and the offset after every LF. */
export function lineStartsOf(text: string): Uint32Array {
  let starts = new Uint32Array(Math.max(16, text.length >>> 5));
  let n = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) {
    if (n === starts.length) {
      const wider = new Uint32Array(starts.length * 2);
      wider.set(starts);
      starts = wider;
    }
    starts[n++] = i + 1;
  }
  return starts.slice(0, n);
}

export function buildJsonIndex(text: string, tape: JsonTape): JsonIndex {
  const { tree, lineStarts, position } = indexParts(text, tape);
  return { text, tree, lineStarts, position };
}

export function indexParts(text: string, tape: JsonTape): JsonIndexParts {
  const { tree, position } = linkNodes(tape);
  return { tree, lineStarts: lineStartsOf(text), position };
}

/** The zero-based line holding `offset`. */
export function lineOfOffset(lineStarts: Uint32Array, offset: number): number {
  return lastAtMost(lineStarts, offset);
}

/** The line a node is shown on: its key's line when it is a member, else its value's. */
export function nodeLine(index: JsonIndex, id: number): number {
  const key = index.tree.keyStart[id];
  return lineOfOffset(index.lineStarts, key >= 0 ? key : index.tree.start[id]);
}

export function isContainer(tree: JsonTree, id: number): boolean {
  return tree.type[id] === JsonKind.Object || tree.type[id] === JsonKind.Array;
}

/** The member's key as a string; null when the node is not an object member. */
export function nodeKey(index: JsonIndex, id: number): string | null {
  const start = index.tree.keyStart[id];
  return start < 0 ? null : keyName(index.text, start, index.tree.keyEnd[id]);
}

/** The node's text exactly as written. */
export function rawValue(index: JsonIndex, id: number): string {
  return index.text.slice(index.tree.start[id], index.tree.end[id]);
}

/** Whether the node is an item of an array (as opposed to an object member or the root). */
export function isArrayItem(tree: JsonTree, id: number): boolean {
  const parent = tree.parent[id];
  return parent >= 0 && tree.type[parent] === JsonKind.Array;
}
