import { isAllowedChar, isSpace } from './chars';
import { XmlMessage, type XmlScanError } from './errors';

const AMP = 0x26;
const HASH = 0x23;
const LT = 0x3c;
const GT = 0x3e;
const CLOSE_BRACKET = 0x5d;
const LOWER_X = 0x78;

/** Which named references a document may use besides the five XML predefines. */
export interface EntityRules {
  /** General entities declared in the internal DTD subset. */
  declared: ReadonlySet<string>;
  /**
   * True when declarations may live where the parser doesn't look (an external subset or a
   * parameter entity) and the document isn't standalone: an undeclared name can't be judged then.
   */
  openEnded: boolean;
}

function isReferenceNameStart(code: number): boolean {
  return (code >= 0x61 && code <= 0x7a) || (code >= 0x41 && code <= 0x5a) || code === 0x5f || code === 0x3a || (code >= 0xc0 && code <= 0xffff);
}

function isReferenceNameChar(code: number): boolean {
  return isReferenceNameStart(code) || (code >= 0x30 && code <= 0x39) || code === 0x2e || code === 0x2d || code === 0xb7;
}

function isPredefined(text: string, from: number, to: number): boolean {
  switch (to - from) {
    case 2:
      return text.startsWith('lt', from) || text.startsWith('gt', from);
    case 3:
      return text.startsWith('amp', from);
    case 4:
      return text.startsWith('quot', from) || text.startsWith('apos', from);
    default:
      return false;
  }
}

function isCharacterCode(value: number): boolean {
  if (value >= 0x20) return value <= 0xd7ff || (value >= 0xe000 && value <= 0xfffd) || (value >= 0x10000 && value <= 0x10ffff);
  return value === 0x09 || value === 0x0a || value === 0x0d;
}

/** The code a numeric reference's digits denote, or −1 when they are missing or not digits of their base. */
function referenceCode(text: string, from: number, to: number, hex: boolean): number {
  if (from >= to) return -1;
  let value = 0;
  for (let i = from; i < to; i++) {
    const code = text.charCodeAt(i);
    let digit: number;
    if (code >= 0x30 && code <= 0x39) digit = code - 0x30;
    else if (hex && code >= 0x61 && code <= 0x66) digit = code - 0x57;
    else if (hex && code >= 0x41 && code <= 0x46) digit = code - 0x37;
    else return -1;
    // Anything beyond the last code point is invalid however long it gets; stop growing there.
    value = Math.min(value * (hex ? 16 : 10) + digit, 0x110000);
  }
  return value;
}

/**
 * Checks character data (text runs and attribute values) unit by unit: references, allowed
 * characters, "]]>" in text and "<" in attribute values. Every method reports the first problem
 * through `failure` and returns −1 then.
 */
export class CharDataChecker {
  failure: XmlScanError = { message: '', offset: 0 };
  /** What the DOCTYPE, once read, allows; without one only the predefined entities exist. */
  entities: EntityRules = { declared: new Set(), openEnded: false };

  constructor(private readonly text: string) {}

  /**
   * Checks the run from `from` to `to` (which ends at "<" or the end of the text). Returns the
   * offset of its first unit that isn't XML white space, or `to` when there is none. Outside the
   * root element that first unit is already the answer, so the scan stops there.
   */
  textRun(from: number, to: number, insideElement: boolean): number {
    const text = this.text;
    let firstText = to;
    for (let i = from; i < to; i++) {
      const code = text.charCodeAt(i);
      if (code > CLOSE_BRACKET && code < 0xd800) {
        if (firstText === to) {
          firstText = i;
          if (!insideElement) return i;
        }
        continue;
      }
      if (isSpace(code)) continue;
      if (!isAllowedChar(code)) return this.fail(XmlMessage.badCharacter(code), i);
      if (firstText === to) {
        firstText = i;
        if (!insideElement) return i;
      }
      if (code === AMP) {
        const after = this.reference(i, to);
        if (after < 0) return -1;
        i = after - 1;
      } else if (code === CLOSE_BRACKET && text.charCodeAt(i + 1) === CLOSE_BRACKET && text.charCodeAt(i + 2) === GT) {
        return this.fail(XmlMessage.cdataEndInText, i);
      }
    }
    return firstText;
  }

  /** Checks an attribute value between its quotes; returns `to`, or −1. */
  attributeValue(from: number, to: number): number {
    const text = this.text;
    for (let i = from; i < to; i++) {
      const code = text.charCodeAt(i);
      if (code > LT && code < 0xd800) continue;
      if (code === AMP) {
        const after = this.reference(i, to);
        if (after < 0) return -1;
        i = after - 1;
      } else if (code === LT) {
        return this.fail(XmlMessage.ltInAttribute, i);
      } else if (!isAllowedChar(code)) {
        return this.fail(XmlMessage.badCharacter(code), i);
      }
    }
    return to;
  }

  /** Checks that the span holds only characters XML allows; returns `to`, or −1. */
  characters(from: number, to: number): number {
    const text = this.text;
    for (let i = from; i < to; i++) {
      const code = text.charCodeAt(i);
      if (code >= 0x20 && code < 0xd800) continue;
      if (!isAllowedChar(code)) return this.fail(XmlMessage.badCharacter(code), i);
    }
    return to;
  }

  /** Checks the reference whose "&" is at `amp` and must end before `limit`; returns the offset after its ";", or −1. */
  private reference(amp: number, limit: number): number {
    const text = this.text;
    const semicolon = text.indexOf(';', amp + 1);
    if (semicolon < 0 || semicolon >= limit) return this.fail(XmlMessage.bareAmpersand, amp);
    if (text.charCodeAt(amp + 1) === HASH) {
      const hex = text.charCodeAt(amp + 2) === LOWER_X;
      const code = referenceCode(text, amp + (hex ? 3 : 2), semicolon, hex);
      if (!isCharacterCode(code)) {
        return this.fail(XmlMessage.badCharacterReference(text.slice(amp + 1, semicolon)), amp);
      }
      return semicolon + 1;
    }
    const from = amp + 1;
    if (!isReferenceNameStart(text.charCodeAt(from))) return this.fail(XmlMessage.bareAmpersand, amp);
    for (let i = from + 1; i < semicolon; i++) {
      if (!isReferenceNameChar(text.charCodeAt(i))) return this.fail(XmlMessage.bareAmpersand, amp);
    }
    if (isPredefined(text, from, semicolon) || this.entities.openEnded) return semicolon + 1;
    const name = text.slice(from, semicolon);
    if (!this.entities.declared.has(name)) return this.fail(XmlMessage.unknownEntity(name), amp);
    return semicolon + 1;
  }

  private fail(message: string, offset: number): -1 {
    this.failure = { message, offset };
    return -1;
  }
}
