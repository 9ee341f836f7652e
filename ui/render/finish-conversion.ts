import type { Conversion, RenderResult } from './render-result';
import { isSanitizerLoaded, sanitizeHtml } from './sanitizer';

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
