/** Node kinds as stored in `XmlTree.type`, one byte each. */
export const XmlKind = {
  Document: 0,
  Element: 1,
  Text: 2,
  CData: 3,
  Comment: 4,
  PI: 5,
} as const;
export type XmlKind = (typeof XmlKind)[keyof typeof XmlKind];

/**
 * The parse result: parallel arrays indexed by node id, ids in document order, the Document is
 * node 0. Every node array holds exactly `count` elements and every attribute array exactly
 * `attributes`. Nothing is copied out of the text: names, values and contents are spans.
 */
export interface XmlTree {
  count: number;
  type: Uint8Array;
  start: Uint32Array;
  end: Uint32Array;
  /** −1 for the Document. */
  parent: Int32Array;
  firstChild: Int32Array;
  nextSibling: Int32Array;
  childCount: Uint32Array;
  /** The Document is 0, the root element 1. */
  depth: Uint32Array;
  /** The element name or the processing-instruction target; −1 for other kinds. */
  nameStart: Int32Array;
  nameEnd: Int32Array;
  /**
   * An element's content (both equal to `end` for an empty-element tag), a text run, the inside
   * of a CDATA section or comment, a processing instruction's data; −1 for the Document.
   */
  contentStart: Int32Array;
  contentEnd: Int32Array;
  attrFirst: Uint32Array;
  attrCount: Uint32Array;
  /** 1 for an empty-element tag ("/>"). */
  selfClosing: Uint8Array;

  attributes: number;
  attrNameStart: Uint32Array;
  attrNameEnd: Uint32Array;
  /** The value span excludes the quotes. */
  attrValueStart: Uint32Array;
  attrValueEnd: Uint32Array;

  /** The root element's node id. */
  root: number;
  elements: number;
  /** The XML declaration's span; −1 when there is none. */
  declStart: number;
  declEnd: number;
  /** The DOCTYPE's span; −1 when there is none. */
  doctypeStart: number;
  doctypeEnd: number;
}

/** Where and why a text isn't well-formed XML; `line` and `column` are 1-based. */
export interface XmlParseError {
  message: string;
  offset: number;
  line: number;
  column: number;
}

export type XmlParseResult = { ok: true; tree: XmlTree } | { ok: false; error: XmlParseError };
