import type { TextEdit } from '../model/text-change';
import type { RenderOptions, RenderResult } from './render-result';

/**
 * Where a text to render comes from: a render worker that holds an earlier version of the
 * same document is sent only the edits since.
 */
export interface RenderSource {
  /** The document. */
  key: object;
  /** The version of its text being rendered. */
  version: number;
  /** The edits, applied one after another, from version `from` to `version`; null when not known. */
  editsSince(from: number): readonly TextEdit[] | null;
}

/** The Markdown engine as the scheduler uses it, loaded on first need. */
export interface RenderEngine {
  /**
   * Renders a text. With `onFirstPart`, a long text's first part may be handed over while
   * the whole is under way. Resolves to null when a later render has superseded this one;
   * rejects when the converter fails.
   */
  renderMarkdown(text: string, options: RenderOptions, onFirstPart?: (result: RenderResult) => void, source?: RenderSource): Promise<RenderResult | null>;
  loadSanitizer(): Promise<void>;
  looksLikeMath(text: string): boolean;
  isMathLoaded(): boolean;
  loadMath(): Promise<void>;
}
