import { TreeViewState, viewStates } from '../tree-view-state.svelte';
import { jsonTreeRules } from './expansion';
import type { JsonIndex } from './json-index';

export { TREE_TEXT_LIMIT } from '../tree-view-state.svelte';

/** One JSON document's tree view state. */
export class JsonViewState extends TreeViewState<JsonIndex> {
  constructor(textLength: number) {
    super(jsonTreeRules, textLength);
  }
}

/** The view state of a JSON document, made on first use and kept for the rest of the run. */
export const jsonViewStateOf = viewStates(jsonTreeRules);
