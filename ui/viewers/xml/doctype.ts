import { isNameChar, isNameStart, isSpace } from './chars';
import { XmlMessage, type XmlScanError } from './errors';

/** How far after "<!ENTITY" its name is looked for; a declaration is never spread wider in practice. */
const ENTITY_NAME_WINDOW = 200;

/** A skipped DOCTYPE: where it ends and what it tells about the entities the document may use. */
export interface Doctype {
  end: number;
  /** General entities declared in the internal subset. */
  entities: Set<string>;
  /** Whether declarations may sit outside the text: an external subset or a parameter-entity reference. */
  openEnded: boolean;
}

const QUOTE = 0x22;
const APOSTROPHE = 0x27;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const GT = 0x3e;
const LT = 0x3c;
const PERCENT = 0x25;

/** The name an entity declaration at `at` ("<!ENTITY") declares, when it declares a general entity. */
function declaredEntity(text: string, at: number): string | null {
  const limit = Math.min(text.length, at + 8 + ENTITY_NAME_WINDOW);
  let i = at + 8;
  if (!isSpace(text.charCodeAt(i))) return null;
  while (i < limit && isSpace(text.charCodeAt(i))) i++;
  if (!isNameStart(text.charCodeAt(i))) return null;
  const start = i;
  while (i < limit && isNameChar(text.charCodeAt(i))) i++;
  if (i >= limit || !isSpace(text.charCodeAt(i))) return null;
  return text.slice(start, i);
}

/**
 * Skips the DOCTYPE whose "<" is at `start` without interpreting it: nothing is fetched and no
 * entity is expanded. A ">" ends it only outside quotes and outside the internal subset's
 * brackets; comments and processing instructions inside the brackets are skipped whole, since
 * they may hold quotes and brackets of their own.
 */
export function skipDoctype(text: string, start: number): Doctype | XmlScanError {
  const length = text.length;
  const entities = new Set<string>();
  let openEnded = false;
  let brackets = 0;
  let i = start + 9;
  while (i < length) {
    const code = text.charCodeAt(i);
    if (code === QUOTE || code === APOSTROPHE) {
      const close = text.indexOf(code === QUOTE ? '"' : "'", i + 1);
      if (close < 0) break;
      i = close + 1;
      continue;
    }
    if (code === OPEN_BRACKET) {
      brackets++;
    } else if (code === CLOSE_BRACKET) {
      if (brackets > 0) brackets--;
    } else if (code === GT) {
      if (brackets === 0) return { end: i + 1, entities, openEnded };
    } else if (brackets === 0) {
      // Before the internal subset only the external identifier can name other declarations.
      if (text.startsWith('SYSTEM', i) || text.startsWith('PUBLIC', i)) openEnded = true;
    } else if (code === LT && (text.startsWith('<!--', i) || text.startsWith('<?', i))) {
      const comment = text.charCodeAt(i + 1) === 0x21;
      const close = text.indexOf(comment ? '-->' : '?>', i + (comment ? 4 : 2));
      if (close < 0) break;
      i = close + (comment ? 3 : 2);
      continue;
    } else if (code === LT && text.startsWith('<!ENTITY', i)) {
      const name = declaredEntity(text, i);
      if (name !== null) entities.add(name);
    } else if (code === PERCENT && isNameStart(text.charCodeAt(i + 1))) {
      openEnded = true;
    }
    i++;
  }
  return { message: XmlMessage.endInsideDoctype, offset: start };
}
