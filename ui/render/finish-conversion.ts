import type { BlockTable } from './block-table';
import type { Conversion, RenderResult } from './render-result';
import { isSanitizerLoaded, sanitizeHtml } from './sanitizer';

/**
 * Each block filtered on its own (the converter's cut keeps raw HTML that opens elements in
 * one block with what closes them), so that the cut still holds. The filter rewrites the
 * HTML, so the table's line mark offsets and list cuts no longer apply.
 */
function sanitizedBlocks(html: string, table: BlockTable, sanitize: (html: string) => string): { html: string; blocks: BlockTable } {
  const starts: number[] = [];
  let out = '';
  table.starts.forEach((start, index) => {
    starts.push(out.length);
    out += sanitize(html.slice(start, table.starts[index + 1] ?? html.length));
  });
  return { html: out, blocks: { ...table, starts, marks: [], lists: [] } };
}

/**
 * Turns a conversion into what the reader may show, `sanitize` filtering the HTML of a
 * document that holds raw HTML. Before the sanitizer is loaded such a document gets no HTML
 * at all and `needsSanitizer`.
 */
export function finishConversion({ hasRawHtml, ...conversion }: Conversion, sanitize: (html: string) => string = sanitizeHtml): RenderResult {
  if (!hasRawHtml) return { ...conversion, needsSanitizer: false };
  if (!isSanitizerLoaded()) return { ...conversion, html: '', blocks: undefined, needsSanitizer: true };
  if (!conversion.blocks) return { ...conversion, html: sanitize(conversion.html), needsSanitizer: false };
  return { ...conversion, ...sanitizedBlocks(conversion.html, conversion.blocks, sanitize), needsSanitizer: false };
}
