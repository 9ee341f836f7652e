import { convertMarkdown } from './converter';
import type { Conversion, RenderOptions, RenderResult } from './render-result';
import { isSanitizerLoaded, sanitizeHtml } from './sanitizer';

export { isMathLoaded, looksLikeMath, registerMathPlugin, type MathPlugin } from './converter';
export { loadSanitizer } from './sanitizer';

/**
 * Turns a conversion into what the reader may show, `sanitize` filtering the HTML of a
 * document that holds raw HTML. Before the sanitizer is loaded such a document gets no HTML
 * at all and `needsSanitizer`.
 */
export function finishConversion(
  { hasRawHtml, ...conversion }: Conversion,
  sanitize: (html: string) => string = sanitizeHtml,
): RenderResult {
  if (!hasRawHtml) return { ...conversion, needsSanitizer: false };
  if (!isSanitizerLoaded()) return { ...conversion, html: '', needsSanitizer: true };
  return { ...conversion, html: sanitize(conversion.html), needsSanitizer: false };
}

/**
 * Converts one Markdown text to HTML on the calling thread and collects its outline,
 * statistics and front matter. Raw HTML in the document is sanitized; before the sanitizer
 * is loaded such a document gets no HTML at all and `needsSanitizer`. Converter failures
 * propagate.
 */
export function renderMarkdown(text: string, options: RenderOptions): RenderResult {
  return finishConversion(convertMarkdown(text, options));
}
