import { JsonKind, type JsonTape, type JsonTree } from './tree';

/** A tape with its links, and each node's zero-based index among its parent's members (0 for the root). */
export interface LinkedTape {
  tree: JsonTree;
  position: Uint32Array;
}

/**
 * Derives how the tape's nodes nest, in one pass in document order that keeps the open
 * containers on a stack: a node's parent is the innermost container whose end lies past the
 * node's start. Every element of every array is written once (a member's next sibling when the
 * next one arrives or its container closes, a container's first child and member count when it
 * closes), so no array is filled beforehand. Each array is made at its exact length, so it owns
 * a buffer it can be transferred with.
 */
export function linkNodes(tape: JsonTape): LinkedTape {
  const { count: n, type, start, end } = tape;
  const parent = new Int32Array(n);
  const firstChild = new Int32Array(n);
  const nextSibling = new Int32Array(n);
  const childCount = new Uint32Array(n);
  const depth = new Uint32Array(n);
  const position = new Uint32Array(n);
  // The open containers, innermost last; the innermost, where it ends, and its latest member so far.
  let open = new Int32Array(16);
  let top = 0;
  let container = -1;
  let closesAt = 0;
  let previous = -1;
  let maxDepth = 0;

  // After the last node, the root's end closes whatever is still open.
  const last = end[0];
  for (let id = 0; ; id++) {
    const at = id < n ? start[id] : last;
    while (top > 0 && at >= closesAt) {
      if (previous < 0) {
        firstChild[container] = -1;
      } else {
        firstChild[container] = container + 1;
        childCount[container] = position[previous] + 1;
        nextSibling[previous] = -1;
      }
      // Back in the enclosing container, whose latest member is the one just closed.
      previous = container;
      top--;
      container = top > 0 ? open[top - 1] : -1;
      closesAt = top > 0 ? end[container] : 0;
    }
    if (id === n) break;
    depth[id] = top;
    if (top > maxDepth) maxDepth = top;
    parent[id] = container;
    if (previous >= 0) {
      nextSibling[previous] = id;
      position[id] = position[previous] + 1;
    }
    if (type[id] <= JsonKind.Array) {
      if (top === open.length) open = widen(open, new Int32Array(top * 2));
      open[top++] = id;
      container = id;
      closesAt = end[id];
      previous = -1;
    } else {
      firstChild[id] = -1;
      previous = id;
    }
  }
  nextSibling[0] = -1;
  const tree: JsonTree = {
    count: n,
    type,
    start,
    end,
    keyStart: tape.keyStart,
    keyEnd: tape.keyEnd,
    objects: tape.objects,
    arrays: tape.arrays,
    keys: tape.keys,
    duplicates: tape.duplicates,
    parent,
    firstChild,
    nextSibling,
    childCount,
    depth,
    maxDepth,
  };
  return { tree, position };
}

function widen<T extends Int32Array>(old: T, fresh: T): T {
  fresh.set(old);
  return fresh;
}
