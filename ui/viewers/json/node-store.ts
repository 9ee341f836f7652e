import type { JsonKind, JsonTape } from './tree';

/**
 * Growable arrays the parser fills in document order with what only the text can tell: each
 * node's kind, span and key token, and the counts of the summary.
 */
export class NodeStore {
  count = 0;
  objects = 0;
  arrays = 0;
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

  /**
   * Capacity for a text: about one node per eight characters, so most texts never grow, and at
   * least 16, which keeps a small text's arrays within the size an engine allocates inline (the
   * next size up costs a separate allocation each, more than parsing a short text).
   */
  static forTextLength(length: number): NodeStore {
    return new NodeStore(Math.max(16, Math.floor(length / 8)));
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
   * The finished tape. Arrays at least three quarters full are handed over as they are, a view
   * of their whole buffer, rather than copied; emptier ones are copied at their exact length, so
   * a transferred buffer never carries more than a third of unused room.
   */
  toTape(): JsonTape {
    const n = this.count;
    const cut = n * 4 >= this.type.length * 3 ? cutInPlace : cutCopy;
    return {
      count: n,
      type: cut(this.type, n),
      start: cut(this.start, n),
      end: cut(this.end, n),
      keyStart: cut(this.keyStart, n),
      keyEnd: cut(this.keyEnd, n),
      objects: this.objects,
      arrays: this.arrays,
      keys: this.keys,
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

function cutInPlace<T extends Uint8Array | Uint32Array | Int32Array>(array: T, length: number): T {
  return array.subarray(0, length) as T;
}

function cutCopy<T extends Uint8Array | Uint32Array | Int32Array>(array: T, length: number): T {
  return array.slice(0, length) as T;
}
