/** Node kinds as stored in `JsonTree.type`, one byte each. */
export const JsonKind = {
  Object: 0,
  Array: 1,
  String: 2,
  Number: 3,
  True: 4,
  False: 5,
  Null: 6,
} as const;
export type JsonKind = (typeof JsonKind)[keyof typeof JsonKind];

/**
 * The parse result: parallel arrays indexed by node id, ids in document order (a container
 * precedes its members), the root is node 0. Every array holds exactly `count` elements.
 * Values are never materialized; a node is a span of the parsed text.
 */
export interface JsonTree {
  count: number;
  type: Uint8Array;
  start: Uint32Array;
  /** Just after the value's last character; for a container, after its closing bracket. */
  end: Uint32Array;
  /** −1 for the root. */
  parent: Int32Array;
  firstChild: Int32Array;
  nextSibling: Int32Array;
  childCount: Uint32Array;
  /** The member's key token (opening quote) in an object; −1 otherwise. */
  keyStart: Int32Array;
  /** Just after the key token's closing quote; −1 when not an object member. */
  keyEnd: Int32Array;
  depth: Uint32Array;
  objects: number;
  arrays: number;
  keys: number;
  maxDepth: number;
  /** Value nodes of members whose key already occurred earlier in the same object. */
  duplicates: number[];
}

/** Where and why a text isn't JSON; `line` and `column` are 1-based. */
export interface JsonParseError {
  message: string;
  offset: number;
  line: number;
  column: number;
}

export type JsonParseResult = { ok: true; tree: JsonTree } | { ok: false; error: JsonParseError };
