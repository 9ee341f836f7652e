import type { ReadingProperties } from '../reading-properties';

// Pictures beside the document are kept as relative addresses, so 'self' is allowed too:
// without it a page saved next to its document would show none of them.
const policy: readonly [string, string][] = [
  ['default-src', "'none'"],
  ['script-src', "'none'"],
  // The math style sheet and its fonts are written into the page, so nothing loads from elsewhere.
  ['style-src', "'unsafe-inline'"],
  ['font-src', 'data:'],
  ['img-src', "'self' data: blob: https: http:"],
  ['media-src', "'self' data: blob: https: http:"],
  ['object-src', "'none'"],
  ['frame-src', "'none'"],
  ['base-uri', "'none'"],
  ['form-action', "'none'"],
];

export const EXPORT_POLICY = policy.map(([name, value]) => `${name} ${value}`).join('; ');

const attributeEscapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function escapeExportText(text: string): string {
  return text.replace(/[&<>"']/g, (c) => attributeEscapes[c]);
}

/** The document's name without its extension, or "Document" when nothing remains. */
export function exportTitle(name: string): string {
  return name.replace(/\.[^.]+$/, '') || 'Document';
}

/** Everything the page is filled with, decided before the text is written. */
export interface ExportPageParts {
  title: string;
  /** The math style sheet with its fonts written in, when the document has typeset math. */
  mathStyles?: string;
  reading: ReadingProperties;
  /** The theme tokens, the reading typography and the highlight colours, in this order. */
  styleSheets: readonly string[];
  /** The prepared document HTML. */
  body: string;
}

// Without a regular expression: one matching white space at the end is tried from every
// space of a long run inside the text, which takes time with the square of its length.
function trimmedLines(text: string): string {
  let start = 0;
  while (text[start] === '\n') start += 1;
  return text.slice(start).trimEnd();
}

/** The exported page's text, line by line in the fixed order of the template. */
export function exportPage(parts: ExportPageParts): string {
  const { reading } = parts;
  const lines = [
    '<!doctype html>',
    '<html lang="en" data-theme="light">',
    '<head>',
    '<meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${EXPORT_POLICY}">`,
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<meta name="generator" content="Nivra">',
    `<title>${escapeExportText(parts.title)}</title>`,
    parts.mathStyles ? `<style>\n${trimmedLines(parts.mathStyles)}\n</style>` : '',
    '<style>',
    ...parts.styleSheets.map(trimmedLines),
    'body { margin: 0; background: var(--paper); }',
    'main { padding: 48px 24px 96px; }',
    `.markdown-body { --reader-size: ${reading.size}; --reader-measure: ${reading.measure}; --reader-leading: ${reading.leading}; }`,
    '.code-toolbar { min-height: 26px; }',
    '@media print { main { padding: 0; } .markdown-body { max-width: none; } }',
    '</style>',
    '</head>',
    '<body>',
    `<main class="${reading.serif ? 'markdown-body is-serif' : 'markdown-body'}">`,
    trimmedLines(parts.body),
    '</main>',
    '</body>',
    '</html>',
  ];
  return `${lines.join('\n')}\n`;
}
