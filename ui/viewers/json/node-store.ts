import type { JsonKind, JsonTape } from './tree';

/** Stores of at least this many nodes may be handed over in place. */
const KEEP_FROM = 65536;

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
   * The finished tape. A large store at least three quarters full is handed over as it is, each
   * array a view of its whole buffer, rather than copied, so a transferred buffer carries at most
   * a third of unused room; any other store is copied at its exact length. A small store is
   * always copied: a view of an array that small makes the engine move it out of line first,
   * which costs more than the copy.
   */
  toTape(): JsonTape {
    const n = this.count;
    const capacity = this.type.length;
    if (capacity >= KEEP_FROM && n * 4 >= capacity * 3) {
      return this.tape(this.type.subarray(0, n), this.start.subarray(0, n), this.end.subarray(0, n), this.keyStart.subarray(0, n), this.keyEnd.subarray(0, n));
    }
    return this.tape(this.type.slice(0, n), this.start.slice(0, n), this.end.slice(0, n), this.keyStart.slice(0, n), this.keyEnd.slice(0, n));
  }

  private tape(type: Uint8Array, start: Uint32Array, end: Uint32Array, keyStart: Int32Array, keyEnd: Int32Array): JsonTape {
    return { count: this.count, type, start, end, keyStart, keyEnd, objects: this.objects, arrays: this.arrays, keys: this.keys, duplicates: this.duplicates };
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
