import type { RenderOptions, RenderResult } from './render-result';

/** The Markdown engine as the scheduler uses it, loaded on first need. */
export interface RenderEngine {
  /**
   * Renders a text. With `onFirstPart`, a long text's first part may be handed over while
   * the whole is under way. Resolves to null when a later render has superseded this one;
   * rejects when the converter fails.
   */
  renderMarkdown(
    text: string,
    options: RenderOptions,
    onFirstPart?: (result: RenderResult) => void,
  ): Promise<RenderResult | null>;
  loadSanitizer(): Promise<void>;
  looksLikeMath(text: string): boolean;
  isMathLoaded(): boolean;
  loadMath(): Promise<void>;
}
