// A tag with quoted attribute values, which may hold ">".
const tagPattern = /<\/?[A-Za-z][^\s/>]*(?:[^>"']|"[^"]*"|'[^']*')*>/g;

// Markup whose text the parser does not take as it stands: comments, processing and
// character data; elements whose content is raw text, is not in the tree or loses its first
// line break.
const unusual = /<[!?]|<\/?(?:script|style|textarea|title|xmp|template|noscript|noembed|noframes|iframe|plaintext|listing|select)\b|<pre\b[^>]*>\r?\n/i;

// Inside a table only cells and their rows and sections may follow a row's or section's
// tags: anything else is moved before the table by the parser.
const tableSlot = /<(?:table|thead|tbody|tfoot|tr)\b(?:[^>"']|"[^"]*"|'[^']*')*>|<\/(?:td|th|tr|thead|tbody|tfoot|caption|colgroup)>/gi;
const tablePart = /\s*(?:<\/?(?:table|thead|tbody|tfoot|tr|td|th|caption|colgroup|col)\b|$)/iy;

const named: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };
const reference = /&(?:#(\d{1,7})|#[xX]([0-9a-fA-F]{1,6})|([a-z]+));/g;

function tableIsPlain(html: string): boolean {
  tableSlot.lastIndex = 0;
  for (let match = tableSlot.exec(html); match; match = tableSlot.exec(html)) {
    tablePart.lastIndex = tableSlot.lastIndex;
    if (!tablePart.test(html)) return false;
  }
  return true;
}

// The character a numeric reference stands for; undefined where the parser maps the number
// elsewhere (zero, control characters, surrogates).
function codePoint(value: number): string | undefined {
  const plain = (value >= 0x20 && value < 0x7f) || value === 0x09 || value === 0x0a || (value >= 0xa0 && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff));
  return plain ? String.fromCodePoint(value) : undefined;
}

/**
 * The text an element's `textContent` would hold once `html` is parsed, worked out from the
 * markup without parsing it, for the converter's and the sanitizer's output; null where the
 * parser might make something else of it (raw HTML the parser rearranges, an unknown
 * character reference), which is then for the parser to read.
 */
export function htmlText(html: string): string | null {
  if (unusual.test(html) || (html.includes('<t') && !tableIsPlain(html))) return null;
  const text = html.replace(tagPattern, '');
  if (/[<\r\0]/.test(text)) return null;
  if (!text.includes('&')) return text;
  // A bare "&" is not a reference the pattern knows.
  if (text.replace(reference, '').includes('&')) return null;
  let plain = true;
  const decoded = text.replace(reference, (whole, decimal: string | undefined, hex: string | undefined, name: string | undefined) => {
    const character = name !== undefined ? named[name] : codePoint(decimal !== undefined ? Number(decimal) : Number.parseInt(hex ?? '', 16));
    if (character === undefined) plain = false;
    return character ?? whole;
  });
  return plain ? decoded : null;
}
