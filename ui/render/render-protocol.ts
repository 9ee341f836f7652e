import { convertFirstPart, convertMarkdown, isMathLoaded, registerMathPlugin, type MathPlugin } from './converter';
import { FIRST_PART_FROM, firstPartEnd } from './first-part';
import type { Conversion, RenderOptions } from './render-result';

/** What the page asks of the render worker. */
export interface RenderWorkerRequest {
  id: number;
  text: string;
  options: RenderOptions;
  /** Math is loaded on the page, so formulas are typeset here too. */
  typeset: boolean;
  /** Answer a long text's first part before the whole. */
  firstPart: boolean;
}

/** One converted piece of a request: its first part, or the whole text. */
export interface ConvertedPart {
  part: 'first' | 'whole';
  conversion: Conversion;
}

/**
 * What the worker answers: each converted piece of a request, the converter's failure on
 * it, or that it cannot serve requests at all (so the page converts them itself).
 */
export type RenderWorkerAnswer =
  | ({ id: number } & ConvertedPart)
  | { id: number; part: 'failed'; message: string }
  | { id: number; part: 'unavailable' };

/**
 * The conversions of one text in the order they should be shown: a first part when one is
 * wanted and the text is long enough to have one, then the whole. Lazy, so a caller may
 * stop after the first.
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
  post: (answer: RenderWorkerAnswer) => void,
  loadMathPlugin: () => Promise<MathPlugin>,
): Promise<void> {
  const { id, text, options, typeset, firstPart } = request;
  if (typeset && !isMathLoaded()) {
    try {
      registerMathPlugin(await loadMathPlugin());
    } catch {
      post({ id, part: 'unavailable' });
      return;
    }
  }
  try {
    for (const piece of conversions(text, options, firstPart)) post({ id, ...piece });
  } catch (error) {
    post({ id, part: 'failed', message: error instanceof Error ? error.message : String(error) });
  }
}
