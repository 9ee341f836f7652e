import { receivedText, sentBuffers, sentWhole } from '../text/sent-text';
import { convertFirstPart, convertMarkdown } from './converter';
import { isMathLoaded, registerMathPlugin, type MathPlugin } from './math-registry';
import { FIRST_PART_FROM, firstPartEnd } from './first-part';
import type { ConvertedPart, PostedPart, RenderWorkerAnswer, RenderWorkerRequest } from './render-messages';
import type { Conversion, RenderOptions } from './render-result';
import { IncrementalRender } from './sections/incremental-render';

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

/** The text the worker keeps, cut into sections and converted, with the options it was converted with. */
export interface KeptText {
  render: IncrementalRender | null;
  options: string;
}

function optionsKey(options: RenderOptions, typeset: boolean): string {
  return JSON.stringify([options.boldAsHeadings, options.math, typeset]);
}

/**
 * The answers of a request: for a text, its first part when wanted, then the whole, and the
 * text kept; for edits, the kept text changed by them and converted again where they touched
 * it, as the blocks that changed.
 */
function* requestAnswers(request: RenderWorkerRequest, kept: KeptText): Generator<RenderWorkerAnswer> {
  const { id, options, typeset, firstPart } = request;
  const key = optionsKey(options, typeset);
  if (request.text === null) {
    const render = kept.render;
    if (!render || kept.options !== key) throw new MissingText();
    const { replaced, shifts } = render.apply(request.edits ?? []);
    yield {
      id,
      part: 'patch',
      conversion: render.summary(),
      replaced: replaced.map(({ from, removed, html, blocks }, index) => ({ from, removed, html: sentWhole(html), blocks, shift: shifts[index] })),
    };
    return;
  }
  const text = receivedText(request.text);
  kept.render = null;
  const end = firstPart && text.length >= FIRST_PART_FROM ? firstPartEnd(text) : null;
  if (end !== null) yield posted(id, 'first', convertFirstPart(text, end, options));
  const render = new IncrementalRender(options);
  render.reset(text);
  kept.render = render;
  kept.options = key;
  yield posted(id, 'whole', render.conversion());
}

function posted(id: number, part: 'first' | 'whole', { html, ...conversion }: Conversion): PostedPart {
  return { id, part, conversion, html: sentWhole(html) };
}

function answerBuffers(answer: RenderWorkerAnswer): ArrayBuffer[] {
  if (answer.part === 'patch') return answer.replaced.flatMap(({ html }) => sentBuffers(html));
  return 'html' in answer ? sentBuffers(answer.html) : [];
}

class MissingText extends Error {}

/**
 * Answers one request through `post`: its pieces, or the converter's failure. A math plugin
 * that cannot be loaded here makes the worker unavailable, since the page has one. `kept`
 * holds the text between requests.
 */
export async function answerRenderRequest(
  request: RenderWorkerRequest,
  post: (answer: RenderWorkerAnswer, transfer: ArrayBuffer[]) => void,
  loadMathPlugin: () => Promise<MathPlugin>,
  kept: KeptText = { render: null, options: '' },
): Promise<void> {
  const { id, typeset } = request;
  if (typeset && !isMathLoaded()) {
    try {
      registerMathPlugin(await loadMathPlugin());
    } catch {
      post({ id, part: 'unavailable' }, []);
      return;
    }
  }
  try {
    for (const answer of requestAnswers(request, kept)) post(answer, answerBuffers(answer));
  } catch (error) {
    if (error instanceof MissingText) {
      post({ id, part: 'resend' }, []);
      return;
    }
    // What is kept may be half changed.
    kept.render = null;
    post({ id, part: 'failed', message: error instanceof Error ? error.message : String(error) }, []);
  }
}
