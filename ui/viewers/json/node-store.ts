import { JsonKind, type JsonTree } from './tree';

/**
 * Growable parallel arrays the parser fills in document order. A member is linked in constant
 * time through the last member at its depth: only the open containers, one per depth, take
 * members, so that list is as long as the nesting is deep, not one entry per node.
 */
export class NodeStore {
  count = 0;
  objects = 0;
  arrays = 0;
  keys = 0;
  maxDepth = 0;
  readonly duplicates: number[] = [];

  type: Uint8Array;
  start: Uint32Array;
  end: Uint32Array;
  parent: Int32Array;
  firstChild: Int32Array;
  nextSibling: Int32Array;
  childCount: Uint32Array;
  keyStart: Int32Array;
  keyEnd: Int32Array;
  depth: Uint32Array;
  /** Per depth, the latest member of the open container one level up; −1 before its first. */
  private readonly lastAtDepth: number[] = [-1];

  constructor(capacity: number) {
    this.type = new Uint8Array(capacity);
    this.start = new Uint32Array(capacity);
    this.end = new Uint32Array(capacity);
    this.parent = new Int32Array(capacity);
    this.firstChild = new Int32Array(capacity);
    this.nextSibling = new Int32Array(capacity);
    this.childCount = new Uint32Array(capacity);
    this.keyStart = new Int32Array(capacity);
    this.keyEnd = new Int32Array(capacity);
    this.depth = new Uint32Array(capacity);
  }

  /** Capacity for a text: about one node per eight characters, so most texts never grow. */
  static forTextLength(length: number): NodeStore {
    return new NodeStore(Math.max(16, Math.floor(length / 8) + 16));
  }

  /** Adds a node whose `end` is its start until the caller sets it; returns its id. */
  add(kind: JsonKind, start: number, parent: number, keyStart: number, keyEnd: number): number {
    if (this.count === this.type.length) this.grow();
    const id = this.count++;
    this.type[id] = kind;
    this.start[id] = start;
    this.end[id] = start;
    this.parent[id] = parent;
    this.firstChild[id] = -1;
    this.nextSibling[id] = -1;
    this.childCount[id] = 0;
    this.keyStart[id] = keyStart;
    this.keyEnd[id] = keyEnd;
    const depth = parent < 0 ? 0 : this.depth[parent] + 1;
    this.depth[id] = depth;
    if (kind === JsonKind.Object || kind === JsonKind.Array) {
      if (kind === JsonKind.Object) this.objects++;
      else this.arrays++;
      this.lastAtDepth[depth + 1] = -1;
    }
    if (parent < 0) return id;
    if (depth > this.maxDepth) this.maxDepth = depth;
    const previous = this.lastAtDepth[depth];
    if (previous < 0) this.firstChild[parent] = id;
    else this.nextSibling[previous] = id;
    this.lastAtDepth[depth] = id;
    this.childCount[parent]++;
    return id;
  }

  /** The finished tree; its arrays are exact-length copies, so each owns a buffer it can be transferred with. */
  toTree(): JsonTree {
    const n = this.count;
    return {
      count: n,
      type: this.type.slice(0, n),
      start: this.start.slice(0, n),
      end: this.end.slice(0, n),
      parent: this.parent.slice(0, n),
      firstChild: this.firstChild.slice(0, n),
      nextSibling: this.nextSibling.slice(0, n),
      childCount: this.childCount.slice(0, n),
      keyStart: this.keyStart.slice(0, n),
      keyEnd: this.keyEnd.slice(0, n),
      depth: this.depth.slice(0, n),
      objects: this.objects,
      arrays: this.arrays,
      keys: this.keys,
      maxDepth: this.maxDepth,
      duplicates: this.duplicates,
    };
  }

  private grow(): void {
    const capacity = this.type.length * 2;
    const widen = <T extends Uint8Array | Uint32Array | Int32Array>(old: T, fresh: T): T => {
      fresh.set(old);
      return fresh;
    };
    this.type = widen(this.type, new Uint8Array(capacity));
    this.start = widen(this.start, new Uint32Array(capacity));
    this.end = widen(this.end, new Uint32Array(capacity));
    this.parent = widen(this.parent, new Int32Array(capacity));
    this.firstChild = widen(this.firstChild, new Int32Array(capacity));
    this.nextSibling = widen(this.nextSibling, new Int32Array(capacity));
    this.childCount = widen(this.childCount, new Uint32Array(capacity));
    this.keyStart = widen(this.keyStart, new Int32Array(capacity));
    this.keyEnd = widen(this.keyEnd, new Int32Array(capacity));
    this.depth = widen(this.depth, new Uint32Array(capacity));
  }
}
