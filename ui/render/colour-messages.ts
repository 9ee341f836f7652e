// What the page and the colouring worker tell each other, without the highlighter, which
// only the worker loads.

/** A code block the page asks the colouring worker to colour, its language word lower-cased. */
export interface ColourRequest {
  id: number;
  language: string;
  text: string;
}

/**
 * What the colouring worker posts: that it has loaded the highlighter and takes requests, or
 * the HTML of a request's block, null when the highlighter does not know its language.
 */
export type ColourAnswer = { kind: 'ready' } | { kind: 'coloured'; id: number; html: string | null };
