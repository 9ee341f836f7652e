// "<?xml", one blank, then the shortest run without ">" that reaches the encoding attribute.
const DECLARATION = /^<\?xml[ \t\r\n][^>]*?encoding[ \t\r\n]*=[ \t\r\n]*(["'])([A-Za-z][A-Za-z0-9._-]*)\1/;

/** Where an XML declaration's encoding label sits in a text. */
export interface DeclaredEncoding {
  label: string;
  /** Offset of the label's first character, between the quotes. */
  start: number;
  end: number;
}

/** Finds the encoding label of a declaration at the very start of the text, after `skip` characters of mark. */
export function findDeclaredEncoding(text: string, skip: number): DeclaredEncoding | null {
  const match = DECLARATION.exec(skip > 0 ? text.slice(skip) : text);
  if (!match) return null;
  const label = match[2];
  const end = skip + match[0].length - 1;
  return { label, start: end - label.length, end };
}

/** Whether a declaration's label names UTF-16, in either byte order, by the Encoding Standard or by its plain spelling. */
export function namesUtf16(label: string): boolean {
  if (/^utf[-_]?16([-_]?(le|be))?$/i.test(label)) return true;
  try {
    return new TextDecoder(label).encoding.startsWith('utf-16');
  } catch {
    return false;
  }
}
