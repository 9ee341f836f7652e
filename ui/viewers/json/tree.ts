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
 * What the parser records: a flat tape of parallel arrays indexed by node id, ids in document
 * order (a container precedes its members), the root is node 0. Every array holds exactly
 * `count` elements. Values are never materialized; a node is a span of the parsed text, and
 * how nodes nest follows from the spans (a node lies inside every container whose span holds
 * its start), so the links are derived once, by the index, instead of kept up while parsing.
 */
export interface JsonTape {
  count: number;
  type: Uint8Array;
  start: Uint32Array;
  /** Just after the value's last character; for a container, after its closing bracket. */
  end: Uint32Array;
  /** The member's key token (opening quote) in an object; −1 otherwise. */
  keyStart: Int32Array;
  /** Just after the key token's closing quote; −1 when not an object member. */
  keyEnd: Int32Array;
  objects: number;
  arrays: number;
  keys: number;
  /** Value nodes of members whose key already occurred earlier in the same object. */
  duplicates: number[];
}

/** The tape with the links between its nodes, as the views walk it. */
export interface JsonTree extends JsonTape {
  /** −1 for the root. */
  parent: Int32Array;
  firstChild: Int32Array;
  nextSibling: Int32Array;
  childCount: Uint32Array;
  depth: Uint32Array;
  maxDepth: number;
}

/** Where and why a text isn't JSON; `line` and `column` are 1-based. */
export interface JsonParseError {
  message: string;
  offset: number;
  line: number;
  column: number;
}

export type JsonParseResult = { ok: true; tape: JsonTape } | { ok: false; error: JsonParseError };
