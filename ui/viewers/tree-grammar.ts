import type { Document } from '../model/document.svelte';
import { BackgroundParser, type ParseWorkerPort } from './background-parser';
import type { StructureFormat } from './parse-trigger';
import { createPublication, type Publication } from './publication';
import { StructuredState } from './structured-state.svelte';
import { viewStates } from './tree-view-state.svelte';
import type { ViewFormat, ViewIndex } from './view-format';

/**
 * What one grammar of the tree viewer gives: how a text is parsed, on the page or in its
 * worker, what is published of a parse, and how its tree and text are shown. The rest of
 * the wiring is the same for every grammar.
 */
export interface TreeGrammar<R, P extends { readonly text: string }, S, I extends ViewIndex, A extends { id: number }> {
  structure: StructureFormat<R, P, S>;
  /** Starts the grammar's parse worker for long texts; may throw. */
  createWorker(): ParseWorkerPort<A>;
  /** The parse result a worker's answer carries. */
  resultOf(answer: A): R;
  view: Omit<ViewFormat<I, P>, 'state' | 'viewStateOf'>;
}

/** A grammar wired up: its one state, its parse trigger's publication and the format its view shows. */
export interface TreeViewer<R, P, S, I extends ViewIndex> {
  readonly state: StructuredState<Document, P>;
  readonly publication: Publication<S>;
  readonly format: ViewFormat<I, P>;
  /** Parses off the page's thread where a worker is available, else on it. */
  parseInBackground(text: string): Promise<R>;
}

export function treeViewer<R, P extends { readonly text: string }, S, I extends ViewIndex, A extends { id: number }>(
  grammar: TreeGrammar<R, P, S, I, A>,
): TreeViewer<R, P, S, I> {
  const state = new StructuredState<Document, P>();
  const background = new BackgroundParser<R, A>(grammar.createWorker, grammar.structure.parse, grammar.resultOf);
  const parseInBackground = (text: string) => background.parse(text);
  return {
    state,
    publication: createPublication(state, grammar.structure, parseInBackground),
    format: { ...grammar.view, state, viewStateOf: viewStates(grammar.view.rules) },
    parseInBackground,
  };
}
