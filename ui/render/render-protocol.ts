import { receivedText, sentBuffers, sentWhole } from '../text/sent-text';
import { convertFirstPart, convertMarkdown } from './converter';
import { isMathLoaded, registerMathPlugin, type MathPlugin } from './math-registry';
import { FIRST_PART_FROM, firstPartEnd } from './first-part';
import type { ConvertedPart, RenderWorkerAnswer, RenderWorkerRequest } from './render-messages';
import type { RenderOptions } from './render-result';

/**
 * The conversions of one text in the order they should be shown: a first part when one is
 * wanted and the text is long enough to have one, then the whole. Lazy, so a caller may
 * stop after the first. The HTML comes cut into its blocks, so that the page's thread does
 * not scan it.
 */
export function* conversions(text: string, options: RenderOptions, firstPart: boolean): Generator<ConvertedPart> {
  const end = firstPart && text.length >= FIRST_PART_FROM ? firstPartEnd(text) : null;
  if (end !== null) yield { part: 'first', conversion: convertFirstPart(text, end, options) };
  yield { part: 'whole', conversion: convertMarkdown(text, options) };
}

/**
 * Answers one request through `post`: its pieces, or the converter's failure. A math plugin
 * that cannot be loaded here makes the worker unavailable, since the page has one.
 */
export async function answerRenderRequest(
  request: RenderWorkerRequest,
  post: (answer: RenderWorkerAnswer, transfer: ArrayBuffer[]) => void,
  loadMathPlugin: () => Promise<MathPlugin>,
): Promise<void> {
  const { id, options, typeset, firstPart } = request;
  const text = receivedText(request.text);
  if (typeset && !isMathLoaded()) {
    try {
      registerMathPlugin(await loadMathPlugin());
    } catch {
      post({ id, part: 'unavailable' }, []);
      return;
    }
  }
  try {
    for (const { part, conversion } of conversions(text, options, firstPart)) {
      const { html, ...rest } = conversion;
      const sent = sentWhole(html);
      post({ id, part, conversion: rest, html: sent }, sentBuffers(sent));
    }
  } catch (error) {
    post({ id, part: 'failed', message: error instanceof Error ? error.message : String(error) }, []);
  }
}
