import { convertMarkdown } from './converter';
import { finishConversion } from './finish-conversion';
import type { RenderOptions, RenderResult } from './render-result';

export { isMathLoaded, looksLikeMath, registerMathPlugin, type MathPlugin } from './math-registry';
export { finishConversion } from './finish-conversion';
export { loadSanitizer } from './sanitizer';

/**
 * Converts one Markdown text to HTML on the calling thread and collects its outline,
 * statistics and front matter. Raw HTML in the document is sanitized; before the sanitizer
 * is loaded such a document gets no HTML at all and `needsSanitizer`. Converter failures
 * propagate.
 */
export function renderMarkdown(text: string, options: RenderOptions): RenderResult {
  return finishConversion(convertMarkdown(text, options));
}
