import { XmlKind, type XmlTree } from './tree';

type Column = Uint8Array | Uint32Array | Int32Array;

function widened<T extends Column>(old: T, capacity: number): T {
  const fresh = new (old.constructor as new (length: number) => T)(capacity);
  fresh.set(old);
  return fresh;
}

/**
 * Growable parallel arrays the parser fills in document order, nodes and attributes in two
 * families that grow independently. A child is linked in constant time through its parent's
 * `lastChild`, which exists only while building.
 */
export class XmlNodeStore {
  count = 0;
  attributes = 0;
  elements = 0;
  root = -1;

  type: Uint8Array;
  start: Uint32Array;
  end: Uint32Array;
  parent: Int32Array;
  firstChild: Int32Array;
  nextSibling: Int32Array;
  childCount: Uint32Array;
  depth: Uint32Array;
  nameStart: Int32Array;
  nameEnd: Int32Array;
  contentStart: Int32Array;
  contentEnd: Int32Array;
  attrFirst: Uint32Array;
  attrCount: Uint32Array;
  selfClosing: Uint8Array;
  private lastChild: Int32Array;

  attrNameStart: Uint32Array;
  attrNameEnd: Uint32Array;
  attrValueStart: Uint32Array;
  attrValueEnd: Uint32Array;

  constructor(nodes: number, attributes: number) {
    this.type = new Uint8Array(nodes);
    this.start = new Uint32Array(nodes);
    this.end = new Uint32Array(nodes);
    this.parent = new Int32Array(nodes);
    this.firstChild = new Int32Array(nodes);
    this.nextSibling = new Int32Array(nodes);
    this.childCount = new Uint32Array(nodes);
    this.depth = new Uint32Array(nodes);
    this.nameStart = new Int32Array(nodes);
    this.nameEnd = new Int32Array(nodes);
    this.contentStart = new Int32Array(nodes);
    this.contentEnd = new Int32Array(nodes);
    this.attrFirst = new Uint32Array(nodes);
    this.attrCount = new Uint32Array(nodes);
    this.selfClosing = new Uint8Array(nodes);
    this.lastChild = new Int32Array(nodes);
    this.attrNameStart = new Uint32Array(attributes);
    this.attrNameEnd = new Uint32Array(attributes);
    this.attrValueStart = new Uint32Array(attributes);
    this.attrValueEnd = new Uint32Array(attributes);
  }

  /** Capacity for a text: a node per sixteen and an attribute per thirty-two characters, so most texts never grow. */
  static forTextLength(length: number): XmlNodeStore {
    return new XmlNodeStore(Math.max(16, Math.floor(length / 16) + 16), Math.max(16, Math.floor(length / 32) + 16));
  }

  /**
   * Adds a node spanning `start` to `end` with no name and no content yet; returns its id.
   * The Document is the one node added without a parent.
   */
  add(kind: XmlKind, start: number, end: number, parent: number): number {
    if (this.count === this.type.length) this.growNodes();
    const id = this.count++;
    this.type[id] = kind;
    this.start[id] = start;
    this.end[id] = end;
    this.parent[id] = parent;
    this.firstChild[id] = -1;
    this.nextSibling[id] = -1;
    this.lastChild[id] = -1;
    this.childCount[id] = 0;
    this.nameStart[id] = -1;
    this.nameEnd[id] = -1;
    this.contentStart[id] = -1;
    this.contentEnd[id] = -1;
    this.attrFirst[id] = this.attributes;
    this.attrCount[id] = 0;
    this.selfClosing[id] = 0;
    if (parent < 0) {
      this.depth[id] = 0;
      return id;
    }
    this.depth[id] = this.depth[parent] + 1;
    const previous = this.lastChild[parent];
    if (previous < 0) this.firstChild[parent] = id;
    else this.nextSibling[previous] = id;
    this.lastChild[parent] = id;
    this.childCount[parent]++;
    return id;
  }

  /** Records an attribute of the element added last. */
  addAttribute(element: number, nameStart: number, nameEnd: number, valueStart: number, valueEnd: number): void {
    if (this.attributes === this.attrNameStart.length) this.growAttributes();
    const at = this.attributes++;
    this.attrNameStart[at] = nameStart;
    this.attrNameEnd[at] = nameEnd;
    this.attrValueStart[at] = valueStart;
    this.attrValueEnd[at] = valueEnd;
    this.attrCount[element]++;
  }

  /** The finished tree; its arrays are exact-length copies, so each owns a buffer it can be transferred with. */
  toTree(declaration: [number, number], doctype: [number, number]): XmlTree {
    const n = this.count;
    const a = this.attributes;
    return {
      count: n,
      type: this.type.slice(0, n),
      start: this.start.slice(0, n),
      end: this.end.slice(0, n),
      parent: this.parent.slice(0, n),
      firstChild: this.firstChild.slice(0, n),
      nextSibling: this.nextSibling.slice(0, n),
      childCount: this.childCount.slice(0, n),
      depth: this.depth.slice(0, n),
      nameStart: this.nameStart.slice(0, n),
      nameEnd: this.nameEnd.slice(0, n),
      contentStart: this.contentStart.slice(0, n),
      contentEnd: this.contentEnd.slice(0, n),
      attrFirst: this.attrFirst.slice(0, n),
      attrCount: this.attrCount.slice(0, n),
      selfClosing: this.selfClosing.slice(0, n),
      attributes: a,
      attrNameStart: this.attrNameStart.slice(0, a),
      attrNameEnd: this.attrNameEnd.slice(0, a),
      attrValueStart: this.attrValueStart.slice(0, a),
      attrValueEnd: this.attrValueEnd.slice(0, a),
      root: this.root,
      elements: this.elements,
      declStart: declaration[0],
      declEnd: declaration[1],
      doctypeStart: doctype[0],
      doctypeEnd: doctype[1],
    };
  }

  private growNodes(): void {
    const capacity = this.type.length * 2;
    this.type = widened(this.type, capacity);
    this.start = widened(this.start, capacity);
    this.end = widened(this.end, capacity);
    this.parent = widened(this.parent, capacity);
    this.firstChild = widened(this.firstChild, capacity);
    this.nextSibling = widened(this.nextSibling, capacity);
    this.childCount = widened(this.childCount, capacity);
    this.depth = widened(this.depth, capacity);
    this.nameStart = widened(this.nameStart, capacity);
    this.nameEnd = widened(this.nameEnd, capacity);
    this.contentStart = widened(this.contentStart, capacity);
    this.contentEnd = widened(this.contentEnd, capacity);
    this.attrFirst = widened(this.attrFirst, capacity);
    this.attrCount = widened(this.attrCount, capacity);
    this.selfClosing = widened(this.selfClosing, capacity);
    this.lastChild = widened(this.lastChild, capacity);
  }

  private growAttributes(): void {
    const capacity = this.attrNameStart.length * 2;
    this.attrNameStart = widened(this.attrNameStart, capacity);
    this.attrNameEnd = widened(this.attrNameEnd, capacity);
    this.attrValueStart = widened(this.attrValueStart, capacity);
    this.attrValueEnd = widened(this.attrValueEnd, capacity);
  }
}
