import { XmlMessage, type XmlScanError } from './errors';

const VERSION = /^[ \t\n\r]+version[ \t\n\r]*=[ \t\n\r]*(?:"1\.[0-9]+"|'1\.[0-9]+')/;
const REST =
  /^(?:[ \t\n\r]+encoding[ \t\n\r]*=[ \t\n\r]*(?:"[A-Za-z][A-Za-z0-9._-]*"|'[A-Za-z][A-Za-z0-9._-]*'))?(?:[ \t\n\r]+standalone[ \t\n\r]*=[ \t\n\r]*(?:"(yes|no)"|'(yes|no)'))?[ \t\n\r]*$/;

/** A read XML declaration: where it ends and whether it declares the document standalone. */
export interface Declaration {
  end: number;
  standalone: boolean;
}

/**
 * Reads the XML declaration whose "<" is at `start` (the text there is "<?xml" followed by white
 * space or "?>"). Every error points at that "<".
 */
export function readDeclaration(text: string, start: number): Declaration | XmlScanError {
  const close = text.indexOf('?>', start + 5);
  if (close < 0) return { message: XmlMessage.declarationNotClosed, offset: start };
  const inside = text.slice(start + 5, close);
  const version = VERSION.exec(inside);
  if (!version) return { message: XmlMessage.declarationVersion, offset: start };
  const rest = REST.exec(inside.slice(version[0].length));
  if (!rest) return { message: XmlMessage.declarationOrder, offset: start };
  return { end: close + 2, standalone: (rest[1] ?? rest[2]) === 'yes' };
}
