import type { TextEdit } from '../model/text-change';
import type { SentText } from '../text/sent-text';
import type { BlockTable } from './block-table';
import type { Conversion, RenderOptions } from './render-result';

// What the page and the render worker tell each other, without the converter, which only the
// worker needs: the page's thread starts on it only when there is no worker.

/**
 * What the page asks of the render worker. Texts travel both ways as UTF-8 pieces whose
 * buffers move instead of being copied: WebKit copies a posted string on the page's thread,
 * seconds for the HTML of a few megabytes of Markdown.
 */
export interface RenderWorkerRequest {
  id: number;
  /**
   * The text, which the worker keeps; or null, and `edits`, the edits (applied one after
   * another) that make the text it keeps the one to render.
   */
  text: SentText | null;
  edits?: readonly TextEdit[];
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

/** A converted piece as the worker posts it, its HTML sent as UTF-8 pieces. */
export interface PostedPart {
  id: number;
  part: 'first' | 'whole';
  conversion: Omit<Conversion, 'html'>;
  html: SentText;
}

/**
 * What the worker answers: each converted piece of a request, the converter's failure on
 * it, that it cannot serve requests at all (so the page converts them itself), or that it
 * needs the text.
 */
/**
 * The answer to edits: the conversion but for its HTML and blocks, which are the last
 * answer's with runs of blocks replaced (`removed` blocks from block `from`, by `html` cut
 * by `blocks`) and the line marks of the blocks after each run moved by its `shift`.
 */
export interface PostedPatch {
  id: number;
  part: 'patch';
  conversion: Omit<Conversion, 'html' | 'blocks'>;
  replaced: { from: number; removed: number; html: SentText; blocks: BlockTable; shift: number }[];
}

export type RenderWorkerAnswer =
  | PostedPart
  | PostedPatch
  | { id: number; part: 'failed'; message: string }
  | { id: number; part: 'unavailable' }
  /** It was sent edits but keeps no text (or not the one they apply to): the page sends the text. */
  | { id: number; part: 'resend' };
