import { JsonMessage, badValueMessage, describeFound, errorAt, startsWord } from './errors';
import { keyName } from './key-name';
import { NodeStore } from './node-store';
import { scanNumber, scanString } from './scan';
import { JsonKind, type JsonParseResult } from './tree';

const SPACE = 0x20;
const TAB = 0x09;
const LF = 0x0a;
const CR = 0x0d;
const QUOTE = 0x22;
const COMMA = 0x2c;
const MINUS = 0x2d;
const DIGIT_0 = 0x30;
const DIGIT_1 = 0x31;
const DIGIT_9 = 0x39;
const COLON = 0x3a;
const DOT = 0x2e;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const BACKSLASH = 0x5c;
const BYTE_ORDER_MARK = 0xfeff;

/**
 * Objects with up to this many members find repeated keys by comparing hashes of their names,
 * and the tokens in place only when the hashes agree.
 */
const LINEAR_KEY_SCAN = 32;

function skipWhitespace(text: string, at: number): number {
  let i = at;
  for (;;) {
    const code = text.charCodeAt(i);
    if (code !== SPACE && code !== TAB && code !== LF && code !== CR) return i;
    i++;
  }
}

/** Where the literal `true`, `false` or `null` at `at` ends, or −1 when the text there isn't that word. */
function literalEnd(text: string, at: number, kind: JsonKind): number {
  const c1 = text.charCodeAt(at + 1);
  const c2 = text.charCodeAt(at + 2);
  const c3 = text.charCodeAt(at + 3);
  if (kind === JsonKind.True) return c1 === 0x72 && c2 === 0x75 && c3 === 0x65 ? at + 4 : -1;
  if (kind === JsonKind.Null) return c1 === 0x75 && c2 === 0x6c && c3 === 0x6c ? at + 4 : -1;
  return c1 === 0x61 && c2 === 0x6c && c3 === 0x73 && text.charCodeAt(at + 4) === 0x65 ? at + 5 : -1;
}

/**
 * Where the integer of digits starting at `at` ends, or −1 when a fraction or an exponent
 * follows, which the full number scan checks.
 */
function integerEnd(text: string, at: number): number {
  let i = at + 1;
  let code = text.charCodeAt(i);
  while (code >= DIGIT_0 && code <= DIGIT_9) code = text.charCodeAt(++i);
  return code === DOT || code === 0x65 || code === 0x45 ? -1 : i;
}

/** The scalar kind a value starting with `code` can only be, or −1 when no value starts so. */
function scalarKind(code: number): number {
  if (code === QUOTE) return JsonKind.String;
  if (code === MINUS || (code >= DIGIT_0 && code <= DIGIT_9)) return JsonKind.Number;
  if (code === 0x74) return JsonKind.True;
  if (code === 0x66) return JsonKind.False;
  if (code === 0x6e) return JsonKind.Null;
  return -1;
}

/**
 * Validates `text` as exactly one strict JSON value and returns its tape of nodes, or the first
 * error with its line and column. Nesting is tracked on an explicit stack, so depth is bounded
 * by memory, not by the call stack. Pure: the UI thread and the worker run the same code.
 */
export function parseJson(text: string): JsonParseResult {
  const parser = new Parser(text);
  if (parser.parse()) return { ok: true, tape: parser.store.toTape() };
  return { ok: false, error: errorAt(text, parser.failureOffset, parser.failureMessage) };
}

/**
 * One parse. The main loop reads a value, then walks up through the containers it completes
 * to the next member; every helper it calls is small and sees one shape of arguments, so the
 * engine keeps the whole loop on its fast path.
 */
class Parser {
  readonly store: NodeStore;
  failureMessage = '';
  failureOffset = 0;
  private readonly text: string;
  /** The open containers, innermost last. */
  private readonly containers: number[] = [];
  /** Per open container, where its members begin in `members`. */
  private readonly memberBases: number[] = [];
  /** The members of the open objects so far, innermost object's last: a new key is checked against them. */
  private members = new Int32Array(16);
  /** Per entry of `members`, the hash of its key name. */
  private memberHashes = new Int32Array(16);
  private memberCount = 0;
  /**
   * For the innermost open container, one bit per key hash seen (the hash's low five bits): a key
   * whose bit is clear repeats no earlier key, so only keys whose bit is set are compared.
   */
  private keyBits = 0;
  /** The enclosing containers' `keyBits`, innermost last. */
  private readonly keyBitStack: number[] = [];
  /** Key names of open objects that outgrew the in-place key comparison, by node id; made when first needed. */
  private keySets: Map<number, Set<string>> | null = null;
  /** The key token of the member being read; −1 in an array and for the root. */
  private keyStart = -1;
  private keyEnd = -1;
  /** The hash of that key's name. */
  private keyHash = 0;

  constructor(text: string) {
    this.text = text;
    this.store = NodeStore.forTextLength(text.length);
  }

  parse(): boolean {
    const text = this.text;
    const length = text.length;
    const store = this.store;
    const containers = this.containers;
    let i = skipWhitespace(text, text.charCodeAt(0) === BYTE_ORDER_MARK ? 1 : 0);
    if (i >= length) return this.fail(JsonMessage.empty, length);
    let parent = -1;
    let isObject = false;

    for (;;) {
      // A value starts at `i`: a container opens, or a scalar is read whole.
      const code = text.charCodeAt(i);
      let id: number;
      if (code === OPEN_BRACE || code === OPEN_BRACKET) {
        const opensObject = code === OPEN_BRACE;
        id = store.add(opensObject ? JsonKind.Object : JsonKind.Array, i, i, this.keyStart, this.keyEnd);
        if (opensObject) store.objects++;
        else store.arrays++;
        if (isObject) this.addMember(parent, id);
        containers.push(id);
        this.memberBases.push(this.memberCount);
        this.keyBitStack.push(this.keyBits);
        this.keyBits = 0;
        parent = id;
        isObject = opensObject;
        i++;
        let next = text.charCodeAt(i);
        if (next <= SPACE) {
          i = skipWhitespace(text, i);
          next = text.charCodeAt(i);
        }
        if (next !== (isObject ? CLOSE_BRACE : CLOSE_BRACKET)) {
          i = this.beginMember(i, isObject);
          if (i < 0) return false;
          continue;
        }
        // An empty container closes at once, below.
      } else {
        const kind = scalarKind(code);
        // A plain integer, the commonest number, ends where its digits do; anything more is the full scan's.
        let end = code >= DIGIT_1 && code <= DIGIT_9 ? integerEnd(text, i) : -1;
        if (end < 0) {
          if (kind === JsonKind.String || kind === JsonKind.Number) {
            const scanned = kind === JsonKind.String ? scanString(text, i) : scanNumber(text, i);
            if (typeof scanned !== 'number') return this.fail(scanned.message, scanned.offset);
            end = scanned;
          } else {
            end = kind < 0 ? -1 : literalEnd(text, i, kind as JsonKind);
            if (end < 0) return this.fail(badValueMessage(text, i, 'a value'), i);
          }
        }
        id = store.add(kind as JsonKind, i, end, this.keyStart, this.keyEnd);
        if (isObject) this.addMember(parent, id);
        i = end;
      }

      // After a value: close what is complete, up to the container that takes another member.
      while (parent >= 0) {
        let next = text.charCodeAt(i);
        if (next <= SPACE) {
          i = skipWhitespace(text, i);
          next = text.charCodeAt(i);
        }
        const closer = isObject ? CLOSE_BRACE : CLOSE_BRACKET;
        if (next === closer) {
          store.end[parent] = i + 1;
          i++;
          const base = this.memberBases.pop()!;
          this.keyBits = this.keyBitStack.pop()!;
          if (this.memberCount - base > LINEAR_KEY_SCAN) this.keySets!.delete(parent);
          this.memberCount = base;
          containers.pop();
          parent = containers.length > 0 ? containers[containers.length - 1] : -1;
          isObject = parent >= 0 && store.type[parent] === JsonKind.Object;
          continue;
        }
        if (next !== COMMA) return this.failAfterMember(i, isObject);
        const comma = i;
        i++;
        next = text.charCodeAt(i);
        if (next <= SPACE) {
          i = skipWhitespace(text, i);
          next = text.charCodeAt(i);
        }
        if (next === closer) return this.fail(JsonMessage.trailingComma, comma);
        i = this.beginMember(i, isObject);
        if (i < 0) return false;
        break;
      }
      if (parent < 0) break;
    }

    i = skipWhitespace(text, i);
    if (i < length) {
      const c = text[i];
      if (c === '/') return this.fail(badValueMessage(text, i, 'the end of the file'), i);
      if (c === ',') return this.fail(JsonMessage.severalValues, i);
      return this.fail(JsonMessage.afterEnd(describeFound(text, i)), i);
    }
    return true;
  }

  /** Starts a member at `at`: an object's reads its key first. Returns the value's offset or −1. */
  private beginMember(at: number, isObject: boolean): number {
    if (isObject) return this.readKey(at);
    this.keyStart = -1;
    this.keyEnd = -1;
    return at;
  }

  /** Reads a member's key, its colon and the whitespace after it; returns the value's offset or −1. */
  private readKey(at: number): number {
    const text = this.text;
    if (text.charCodeAt(at) !== QUOTE) {
      this.fail(keyMessage(text, at), at);
      return -1;
    }
    // A key without escapes is its own name: one pass checks it and hashes it. Anything else
    // (an escape, a control character, the end of the text) is left to the string scan.
    let i = at + 1;
    let hash = 0;
    for (;;) {
      const code = text.charCodeAt(i);
      if (code === QUOTE) break;
      if (!(code >= SPACE) || code === BACKSLASH) {
        const scanned = scanString(text, at);
        if (typeof scanned !== 'number') {
          this.fail(scanned.message, scanned.offset);
          return -1;
        }
        i = scanned - 1;
        hash = nameHash(keyName(text, at, scanned));
        break;
      }
      hash = (Math.imul(hash, 31) + code) | 0;
      i++;
    }
    i++;
    this.keyStart = at;
    this.keyEnd = i;
    this.keyHash = hash;
    if (text.charCodeAt(i) !== COLON) {
      i = skipWhitespace(text, i);
      if (i >= text.length) {
        this.fail(JsonMessage.endAfterKey, i);
        return -1;
      }
      if (text.charCodeAt(i) !== COLON) {
        this.fail(JsonMessage.expectedColon(describeFound(text, i)), i);
        return -1;
      }
    }
    this.store.keys++;
    i++;
    return text.charCodeAt(i) > SPACE ? i : skipWhitespace(text, i);
  }

  /** Records member `id` of the innermost open object, `object`, noting it when its key repeats an earlier one. */
  private addMember(object: number, id: number): void {
    if (this.repeatsKey(object)) this.store.duplicates.push(id);
    if (this.memberCount === this.members.length) {
      const members = new Int32Array(this.memberCount * 2);
      members.set(this.members);
      this.members = members;
      const hashes = new Int32Array(this.memberCount * 2);
      hashes.set(this.memberHashes);
      this.memberHashes = hashes;
    }
    this.members[this.memberCount] = id;
    this.memberHashes[this.memberCount++] = this.keyHash;
  }

  /**
   * Whether the key just read repeats an earlier key of `object`. Small objects compare name
   * hashes, then the key tokens in place; a larger one keeps a set of decoded names, built when
   * it first grows past the scan. Either way most keys are never copied out of the text.
   */
  private repeatsKey(object: number): boolean {
    const { store, text, members, memberHashes } = this;
    const first = this.memberBases[this.memberBases.length - 1];
    const earlier = this.memberCount;
    const start = this.keyStart;
    const end = this.keyEnd;
    if (earlier - first < LINEAR_KEY_SCAN) {
      const hash = this.keyHash;
      const bit = 1 << (hash & 31);
      const seen = this.keyBits;
      this.keyBits = seen | bit;
      if ((seen & bit) === 0) return false;
      for (let k = first; k < earlier; k++) {
        if (memberHashes[k] !== hash) continue;
        const m = members[k];
        if (sameKey(text, store.keyStart[m], store.keyEnd[m], start, end)) return true;
      }
      return false;
    }
    const keySets = (this.keySets ??= new Map());
    let names = keySets.get(object);
    if (!names) {
      names = new Set();
      for (let k = first; k < earlier; k++) names.add(keyName(text, store.keyStart[members[k]], store.keyEnd[members[k]]));
      keySets.set(object, names);
    }
    const name = keyName(text, start, end);
    if (names.has(name)) return true;
    names.add(name);
    return false;
  }

  /** Fails where a comma or the container's closer should follow a member. */
  private failAfterMember(at: number, isObject: boolean): false {
    const text = this.text;
    if (at >= text.length) return this.fail(JsonMessage.missingCloser(isObject ? '}' : ']'), at);
    if (text[at] === '/') return this.fail(badValueMessage(text, at, 'a comma'), at);
    const found = describeFound(text, at);
    return this.fail(isObject ? JsonMessage.afterProperty(found) : JsonMessage.afterItem(found), at);
  }

  private fail(message: string, offset: number): false {
    this.failureMessage = message;
    this.failureOffset = offset;
    return false;
  }
}

/**
 * Whether two scanned key tokens name the same key. Tokens that agree up to a first difference
 * without any escape differ as names too, which settles most pairs at their first character;
 * only an escape before or at the difference needs both names decoded.
 */
function sameKey(text: string, aStart: number, aEnd: number, bStart: number, bEnd: number): boolean {
  const length = aEnd - aStart;
  const shorter = Math.min(length, bEnd - bStart);
  for (let i = 1; i < shorter; i++) {
    const a = text.charCodeAt(aStart + i);
    const b = text.charCodeAt(bStart + i);
    if (a === BACKSLASH || b === BACKSLASH) return keyName(text, aStart, aEnd) === keyName(text, bStart, bEnd);
    if (a !== b) return false;
  }
  return length === bEnd - bStart;
}

/** The hash `readKey` gives a name it reads straight from the text, for a name that had to be decoded. */
function nameHash(name: string): number {
  let hash = 0;
  for (let i = 0; i < name.length; i++) hash = (Math.imul(hash, 31) + name.charCodeAt(i)) | 0;
  return hash;
}

function keyMessage(text: string, at: number): string {
  if (at >= text.length) return JsonMessage.missingCloser('}');
  const c = text[at];
  if (c === "'") return JsonMessage.singleQuotedKey;
  if (c === '/') return badValueMessage(text, at, 'a property name');
  if (startsWord(text, at)) return JsonMessage.bareKey;
  return JsonMessage.expectedKey(describeFound(text, at));
}
