import { errorAt } from '../json/errors';
import { CharDataChecker } from './char-data';
import { isNameStart, isSpace, isWideSpaceOnly, nameEnd, skipSpace } from './chars';
import { readDeclaration } from './declaration';
import { skipDoctype } from './doctype';
import { XmlMessage, lineAt } from './errors';
import { NamespaceScopes } from './namespaces';
import { XmlNodeStore } from './node-store';
import { XmlKind, type XmlParseResult } from './tree';

const BYTE_ORDER_MARK = 0xfeff;
const LT = 0x3c;
const GT = 0x3e;
const SLASH = 0x2f;
const BANG = 0x21;
const QUESTION = 0x3f;
const EQUALS = 0x3d;
const QUOTE = 0x22;
const APOSTROPHE = 0x27;
const COLON = 0x3a;
const LF = 0x0a;
const CR = 0x0d;

/** Attributes of one element compared pairwise up to this many; beyond it by a set of their names. */
const LINEAR_ATTRIBUTE_CHECK = 16;

/** The colon's offset in the name `from`…`to`, −1 when there is none, −2 when the name isn't a valid qualified name. */
function qualifiedColon(text: string, from: number, to: number): number {
  let colon = -1;
  for (let i = from; i < to; i++) {
    if (text.charCodeAt(i) !== COLON) continue;
    if (colon >= 0) return -2;
    colon = i;
  }
  if (colon === from || colon === to - 1) return -2;
  return colon;
}

function sameSpan(text: string, a: number, aEnd: number, b: number, bEnd: number): boolean {
  if (aEnd - a !== bEnd - b) return false;
  for (let i = 0; i < aEnd - a; i++) if (text.charCodeAt(a + i) !== text.charCodeAt(b + i)) return false;
  return true;
}

/**
 * Without a schema, spacing between elements is told apart by its line break: a run that breaks
 * the line is indentation, while one within a line, as in "<b>x</b> <i>y</i>", separates words
 * and is text.
 */
function holdsLineBreak(text: string, from: number, to: number): boolean {
  for (let i = from; i < to; i++) {
    const code = text.charCodeAt(i);
    if (code === LF || code === CR) return true;
  }
  return false;
}

function missingName(text: string, at: number, what: string): string {
  if (at >= text.length) return XmlMessage.endWhereExpected(what);
  return XmlMessage.expected(what, String.fromCodePoint(text.codePointAt(at)!));
}

/**
 * Checks `text` for XML well-formedness and returns its offset tree, or the first error with its
 * line and column. One forward scan; open elements and namespace scopes live on explicit stacks,
 * so nesting is bounded by memory, not by the call stack. A DOCTYPE is skipped, never fetched or
 * expanded. Pure: the UI thread and the worker run the same code.
 */
export function parseXml(text: string): XmlParseResult {
  const length = text.length;
  const store = XmlNodeStore.forTextLength(length);
  const checker = new CharDataChecker(text);
  const scopes = new NamespaceScopes();
  /** Element ids of the open elements, innermost last. */
  const open: number[] = [];
  const failure = { message: '', offset: 0 };
  let declaration: [number, number] = [-1, -1];
  let doctype: [number, number] = [-1, -1];
  let standalone = false;

  const fail = (message: string, offset: number): false => {
    failure.message = message;
    failure.offset = offset;
    return false;
  };
  const stop = (message: string, offset: number): -1 => {
    fail(message, offset);
    return -1;
  };
  const nameOf = (id: number) => text.slice(store.nameStart[id], store.nameEnd[id]);

  /** Reads the end tag at `at`; returns the offset after it, or −1. */
  const endTag = (at: number): number => {
    const from = at + 2;
    const to = nameEnd(text, from);
    if (to === from) return stop(missingName(text, from, 'an element name after “</”'), from);
    const name = text.slice(from, to);
    const gt = skipSpace(text, to);
    if (text.charCodeAt(gt) !== GT) return stop(XmlMessage.endTagNotClosed(name), gt);
    const top = open.length > 0 ? open[open.length - 1] : -1;
    if (top < 0) return stop(XmlMessage.endTagNeverOpened(name), at);
    if (!sameSpan(text, store.nameStart[top], store.nameEnd[top], from, to)) {
      return stop(XmlMessage.endTagMismatch(name, nameOf(top), lineAt(text, store.start[top])), at);
    }
    store.contentEnd[top] = at;
    store.end[top] = gt + 1;
    open.pop();
    scopes.close();
    return gt + 1;
  };

  /** Reads the comment, CDATA section or DOCTYPE at `at` ("<!"); returns the offset after it, or −1. */
  const markupDeclaration = (at: number, parent: number): number => {
    if (text.startsWith('<!--', at)) {
      const close = text.indexOf('-->', at + 4);
      if (close < 0) return stop(XmlMessage.commentNotClosed, at);
      const hyphens = text.indexOf('--', at + 4);
      if (hyphens < close) return stop(XmlMessage.doubleHyphenInComment, hyphens);
      if (checker.characters(at + 4, close) < 0) return stop(checker.failure.message, checker.failure.offset);
      const id = store.add(XmlKind.Comment, at, close + 3, parent);
      store.contentStart[id] = at + 4;
      store.contentEnd[id] = close;
      return close + 3;
    }
    if (text.startsWith('<![CDATA[', at)) {
      if (open.length === 0) return stop(XmlMessage.cdataOutsideRoot, at);
      const close = text.indexOf(']]>', at + 9);
      if (close < 0) return stop(XmlMessage.cdataNotClosed, at);
      if (checker.characters(at + 9, close) < 0) return stop(checker.failure.message, checker.failure.offset);
      const id = store.add(XmlKind.CData, at, close + 3, parent);
      store.contentStart[id] = at + 9;
      store.contentEnd[id] = close;
      return close + 3;
    }
    if (text.startsWith('<!DOCTYPE', at)) {
      if (doctype[0] >= 0) return stop(XmlMessage.secondDoctype, at);
      if (store.root >= 0) return stop(XmlMessage.lateDoctype, at);
      const skipped = skipDoctype(text, at);
      if ('message' in skipped) return stop(skipped.message, skipped.offset);
      doctype = [at, skipped.end];
      checker.entities = { declared: skipped.entities, openEnded: skipped.openEnded && !standalone };
      return skipped.end;
    }
    return stop(XmlMessage.badMarkupDeclaration, at);
  };

  /** Reads the processing instruction at `at`; returns the offset after it, or −1. */
  const processingInstruction = (at: number, parent: number): number => {
    const from = at + 2;
    const to = nameEnd(text, from);
    if (to === from) return stop(missingName(text, from, 'a processing-instruction target'), from);
    for (let i = from; i < to; i++) {
      if (text.charCodeAt(i) === COLON) return stop(XmlMessage.colonInTarget, from);
    }
    if (to - from === 3 && text.slice(from, to).toLowerCase() === 'xml') {
      return stop(XmlMessage.misplacedDeclaration, at);
    }
    const close = text.indexOf('?>', to);
    if (close < 0) return stop(XmlMessage.piNotClosed, at);
    let data = to;
    if (close > to) {
      if (!isSpace(text.charCodeAt(to))) return stop(XmlMessage.spaceAfterTarget, to);
      data = skipSpace(text, to);
    }
    if (checker.characters(data, close) < 0) return stop(checker.failure.message, checker.failure.offset);
    const id = store.add(XmlKind.PI, at, close + 2, parent);
    store.nameStart[id] = from;
    store.nameEnd[id] = to;
    store.contentStart[id] = data;
    store.contentEnd[id] = close;
    return close + 2;
  };

  /** Whether the attribute named `from`…`to` already occurs on `element`, among the attributes recorded so far. */
  let attributeNames: Set<string> | null = null;
  const isDuplicate = (element: number, from: number, to: number): boolean => {
    const first = store.attrFirst[element];
    const count = store.attrCount[element];
    if (count < LINEAR_ATTRIBUTE_CHECK) {
      for (let a = first; a < first + count; a++) {
        if (sameSpan(text, store.attrNameStart[a], store.attrNameEnd[a], from, to)) return true;
      }
      return false;
    }
    if (count === LINEAR_ATTRIBUTE_CHECK) {
      attributeNames = new Set();
      for (let a = first; a < first + count; a++) attributeNames.add(text.slice(store.attrNameStart[a], store.attrNameEnd[a]));
    }
    const name = text.slice(from, to);
    if (attributeNames!.has(name)) return true;
    attributeNames!.add(name);
    return false;
  };

  /** Opens the element's namespace scope and checks that every prefix it uses is bound; false on error. */
  const checkNamespaces = (element: number, colon: number): boolean => {
    scopes.open();
    const first = store.attrFirst[element];
    const last = first + store.attrCount[element];
    for (let a = first; a < last; a++) {
      const from = store.attrNameStart[a];
      if (text.startsWith('xmlns:', from)) scopes.bind(text.slice(from + 6, store.attrNameEnd[a]));
    }
    if (colon >= 0) {
      const prefix = text.slice(store.nameStart[element], colon);
      if (!scopes.isBound(prefix)) return fail(XmlMessage.undeclaredPrefix(prefix), store.nameStart[element]);
    }
    for (let a = first; a < last; a++) {
      const from = store.attrNameStart[a];
      const attrColon = qualifiedColon(text, from, store.attrNameEnd[a]);
      if (attrColon < 0 || text.startsWith('xmlns:', from)) continue;
      const prefix = text.slice(from, attrColon);
      if (!scopes.isBound(prefix)) return fail(XmlMessage.undeclaredPrefix(prefix), from);
    }
    return true;
  };

  /** Reads the start tag at `at`; returns the offset after it, or −1. */
  const startTag = (at: number, parent: number): number => {
    if (at + 1 >= length) return stop(XmlMessage.endAfterLt, at);
    const from = at + 1;
    if (!isNameStart(text.charCodeAt(from))) return stop(XmlMessage.ltWithoutTag, at);
    const to = nameEnd(text, from);
    const colon = qualifiedColon(text, from, to);
    if (colon === -2) return stop(XmlMessage.badQualifiedName(text.slice(from, to), 'element name'), from);
    if (open.length === 0 && store.root >= 0) return stop(XmlMessage.secondRoot(text.slice(from, to)), at);
    const id = store.add(XmlKind.Element, at, at, parent);
    store.nameStart[id] = from;
    store.nameEnd[id] = to;
    store.elements++;
    if (store.root < 0) store.root = id;

    let i = to;
    let selfClosing = false;
    for (;;) {
      const next = skipSpace(text, i);
      if (next >= length) return stop(XmlMessage.endInsideTag(nameOf(id)), at);
      const code = text.charCodeAt(next);
      if (code === GT) {
        i = next + 1;
        break;
      }
      if (code === SLASH && text.charCodeAt(next + 1) === GT) {
        selfClosing = true;
        i = next + 2;
        break;
      }
      if (next === i) return stop(XmlMessage.attributesNotSeparated, next);
      const nameFrom = next;
      const nameTo = nameEnd(text, nameFrom);
      if (nameTo === nameFrom) return stop(missingName(text, nameFrom, 'an attribute name'), nameFrom);
      const attr = () => text.slice(nameFrom, nameTo);
      if (qualifiedColon(text, nameFrom, nameTo) === -2) {
        return stop(XmlMessage.badQualifiedName(attr(), 'attribute name'), nameFrom);
      }
      if (isDuplicate(id, nameFrom, nameTo)) {
        return stop(XmlMessage.duplicateAttribute(attr(), nameOf(id)), nameFrom);
      }
      const equals = skipSpace(text, nameTo);
      if (equals >= length) return stop(XmlMessage.endInsideTag(nameOf(id)), at);
      if (text.charCodeAt(equals) !== EQUALS) return stop(XmlMessage.expectedEquals(attr()), equals);
      const quote = skipSpace(text, equals + 1);
      if (quote >= length) return stop(XmlMessage.endInsideTag(nameOf(id)), at);
      const quoteCode = text.charCodeAt(quote);
      if (quoteCode !== QUOTE && quoteCode !== APOSTROPHE) return stop(XmlMessage.unquotedValue(attr()), quote);
      const close = text.indexOf(quoteCode === QUOTE ? '"' : "'", quote + 1);
      if (close < 0) return stop(XmlMessage.valueNotClosed(attr()), quote);
      if (checker.attributeValue(quote + 1, close) < 0) return stop(checker.failure.message, checker.failure.offset);
      if (close === quote + 1 && text.startsWith('xmlns:', nameFrom)) {
        return stop(XmlMessage.emptyNamespace(text.slice(nameFrom + 6, nameTo)), nameFrom);
      }
      store.addAttribute(id, nameFrom, nameTo, quote + 1, close);
      i = close + 1;
    }

    if (!checkNamespaces(id, colon)) return -1;
    if (selfClosing) {
      store.selfClosing[id] = 1;
      store.end[id] = i;
      store.contentStart[id] = i;
      store.contentEnd[id] = i;
      scopes.close();
    } else {
      store.contentStart[id] = i;
      open.push(id);
    }
    return i;
  };

  const parse = (): boolean => {
    let i = text.charCodeAt(0) === BYTE_ORDER_MARK ? 1 : 0;
    if (text.startsWith('<?xml', i) && (isSpace(text.charCodeAt(i + 5)) || text.startsWith('?>', i + 5))) {
      const read = readDeclaration(text, i);
      if ('message' in read) return fail(read.message, read.offset);
      declaration = [i, read.end];
      standalone = read.standalone;
      i = read.end;
    }
    const documentId = store.add(XmlKind.Document, 0, length, -1);

    while (i < length) {
      let lt = text.indexOf('<', i);
      if (lt < 0) lt = length;
      if (lt > i) {
        const inside = open.length > 0;
        const firstText = checker.textRun(i, lt, inside);
        if (firstText < 0) return fail(checker.failure.message, checker.failure.offset);
        if (firstText < lt || (inside && !holdsLineBreak(text, i, lt))) {
          if (!inside) return fail(store.root < 0 ? XmlMessage.textBeforeRoot : XmlMessage.textAfterRoot, firstText);
          const id = store.add(XmlKind.Text, i, lt, open[open.length - 1]);
          store.contentStart[id] = i;
          store.contentEnd[id] = lt;
        }
        if (lt === length) break;
      }
      const parent = open.length > 0 ? open[open.length - 1] : documentId;
      const next = text.charCodeAt(lt + 1);
      if (next === SLASH) i = endTag(lt);
      else if (next === BANG) i = markupDeclaration(lt, parent);
      else if (next === QUESTION) i = processingInstruction(lt, parent);
      else i = startTag(lt, parent);
      if (i < 0) return false;
    }

    if (open.length > 0) {
      const top = open[open.length - 1];
      return fail(XmlMessage.elementNotClosed(nameOf(top), lineAt(text, store.start[top])), length);
    }
    if (store.root < 0) return fail(isWideSpaceOnly(text) ? XmlMessage.empty : XmlMessage.noRoot, length);
    return true;
  };

  if (parse()) return { ok: true, tree: store.toTree(declaration, doctype) };
  return { ok: false, error: errorAt(text, failure.offset, failure.message) };
}
