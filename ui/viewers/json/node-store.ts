import { JsonKind, type JsonTree } from './tree';

/**
 * Growable arrays the parser fills in document order with what only the text can tell: each
 * node's kind, span and key token. The links between nodes follow from those spans (ids are in
 * document order, and a node lies inside every container whose span holds its start), so they
 * are derived once, straight into the finished tree, instead of being kept up to date while
 * parsing and copied afterwards.
 */
export class NodeStore {
  count = 0;
  keys = 0;
  readonly duplicates: number[] = [];

  type: Uint8Array;
  start: Uint32Array;
  end: Uint32Array;
  keyStart: Int32Array;
  keyEnd: Int32Array;

  constructor(capacity: number) {
    this.type = new Uint8Array(capacity);
    this.start = new Uint32Array(capacity);
    this.end = new Uint32Array(capacity);
    this.keyStart = new Int32Array(capacity);
    this.keyEnd = new Int32Array(capacity);
  }

  /** Capacity for a text: about one node per eight characters, so most texts never grow. */
  static forTextLength(length: number): NodeStore {
    return new NodeStore(Math.max(16, Math.floor(length / 8) + 16));
  }

  /** Adds a node and returns its id; a container's `end` is set when it closes. */
  add(kind: JsonKind, start: number, end: number, keyStart: number, keyEnd: number): number {
    if (this.count === this.type.length) this.grow();
    const id = this.count++;
    this.type[id] = kind;
    this.start[id] = start;
    this.end[id] = end;
    this.keyStart[id] = keyStart;
    this.keyEnd[id] = keyEnd;
    return id;
  }

  /**
   * The finished tree. Every array is an exact-length copy or made at its exact length, so each
   * owns a buffer it can be transferred with. One pass in document order keeps the open
   * containers on a stack: a node's parent is the innermost container whose end lies past the
   * node's start.
   */
  toTree(): JsonTree {
    const n = this.count;
    const type = this.type.slice(0, n);
    const start = this.start.slice(0, n);
    const end = this.end.slice(0, n);
    const parent = new Int32Array(n);
    const firstChild = new Int32Array(n).fill(-1);
    const nextSibling = new Int32Array(n).fill(-1);
    const childCount = new Uint32Array(n);
    const depth = new Uint32Array(n);
    // Per depth, the open container there and the latest member of the one above it.
    let open = new Int32Array(64);
    let last = new Int32Array(65);
    let top = 0;
    let objects = 0;
    let arrays = 0;
    let maxDepth = 0;
    for (let id = 0; id < n; id++) {
      const at = start[id];
      while (top > 0 && at >= end[open[top - 1]]) top--;
      depth[id] = top;
      if (top === 0) {
        parent[id] = -1;
      } else {
        const container = open[top - 1];
        parent[id] = container;
        const previous = last[top];
        if (previous < 0) firstChild[container] = id;
        else nextSibling[previous] = id;
        last[top] = id;
        childCount[container]++;
        if (top > maxDepth) maxDepth = top;
      }
      const kind = type[id];
      if (kind <= JsonKind.Array) {
        if (kind === JsonKind.Object) objects++;
        else arrays++;
        if (top === open.length) {
          open = widen(open, new Int32Array(top * 2));
          last = widen(last, new Int32Array(top * 2 + 1));
        }
        open[top++] = id;
        last[top] = -1;
      }
    }
    return {
      count: n,
      type,
      start,
      end,
      parent,
      firstChild,
      nextSibling,
      childCount,
      keyStart: this.keyStart.slice(0, n),
      keyEnd: this.keyEnd.slice(0, n),
      depth,
      objects,
      arrays,
      keys: this.keys,
      maxDepth,
      duplicates: this.duplicates,
    };
  }

  private grow(): void {
    const capacity = this.type.length * 2;
    this.type = widen(this.type, new Uint8Array(capacity));
    this.start = widen(this.start, new Uint32Array(capacity));
    this.end = widen(this.end, new Uint32Array(capacity));
    this.keyStart = widen(this.keyStart, new Int32Array(capacity));
    this.keyEnd = widen(this.keyEnd, new Int32Array(capacity));
  }
}

function widen<T extends Uint8Array | Uint32Array | Int32Array>(old: T, fresh: T): T {
  fresh.set(old);
  return fresh;
}
