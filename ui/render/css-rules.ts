const allowedProperties = new Set([
  'color',
  'background-color',
  'font-weight',
  'font-style',
  'font-size',
  'font-family',
  'font-variant',
  'text-align',
  'text-decoration',
  'text-decoration-line',
  'text-decoration-color',
  'text-transform',
  'text-indent',
  'line-height',
  'letter-spacing',
  'word-spacing',
  'white-space',
  'vertical-align',
  'display',
  'float',
  'clear',
  'width',
  'height',
  'min-width',
  'min-height',
  'max-width',
  'max-height',
  'margin',
  'margin-top',
  'margin-right',
  'margin-bottom',
  'margin-left',
  'padding',
  'padding-top',
  'padding-right',
  'padding-bottom',
  'padding-left',
  'border',
  'border-top',
  'border-right',
  'border-bottom',
  'border-left',
  'border-color',
  'border-style',
  'border-width',
  'border-top-width',
  'border-right-width',
  'border-bottom-width',
  'border-left-width',
  'border-radius',
  'border-collapse',
  'list-style-type',
  'position',
  'top',
  'right',
  'bottom',
  'left',
  'opacity',
  'fill',
  'stroke',
  'stroke-width',
  'stroke-dasharray',
  'stroke-opacity',
  'fill-opacity',
  'stroke-linecap',
  'stroke-linejoin',
  'text-anchor',
]);

const allowedValue = /^[#\w\s.,%()+\-'"]*$/;
const forbiddenValue = /url\s*\(|expression|javascript|image-set|element\s*\(|-moz-binding|behavior/i;
// Anything but static or relative could lay document content over the application.
const allowedPosition = /^(static|relative)$/i;

function allowedDeclaration(property: string, value: string): boolean {
  if (!allowedProperties.has(property)) return false;
  if (value === '' || !allowedValue.test(value) || forbiddenValue.test(value)) return false;
  return property !== 'position' || allowedPosition.test(value);
}

/** The declarations of a `style` attribute a document may keep, joined again; '' when none. */
export function filterInlineStyle(style: string): string {
  const kept: string[] = [];
  for (const part of style.split(';')) {
    const colon = part.indexOf(':');
    if (colon < 0) continue;
    const property = part.slice(0, colon).trim().toLowerCase();
    const value = part.slice(colon + 1).trim();
    if (allowedDeclaration(property, value)) kept.push(`${property}:${value}`);
  }
  return kept.join(';');
}

// CSS escapes ("\75 rl(" or "u\rl(") spell the same function name; decode them before matching.
export function decodeCssEscapes(value: string): string {
  return value.replace(/\\([0-9a-f]{1,6}\s?|[^0-9a-f\n])/gi, (_match, escaped: string) => {
    const hex = escaped.trim();
    if (!/^[0-9a-f]+$/i.test(hex)) return escaped;
    const code = parseInt(hex, 16);
    return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : '\ufffd';
  });
}

const outsideReference = /url\s*\(\s*(?:["']\s*)?(?![\s"'#])/i;

/**
 * Whether a value points at a resource through `url(` other than a fragment of the same
 * document (SVG gradients and markers use "url(#id)").
 */
export function refersOutside(value: string): boolean {
  return value.includes('\\') ? outsideReference.test(decodeCssEscapes(value)) : outsideReference.test(value);
}
