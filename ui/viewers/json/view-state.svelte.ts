import { carryExpansion, collapseAll, expandAll, expandLevels, initialExpansion, revealNode } from './expansion';
import type { JsonIndex } from './json-index';

/** Texts longer than this open in the Text view; a tree of them would cost too much memory. */
export const TREE_TEXT_LIMIT = 10_000_000;

export type JsonViewChoice = 'tree' | 'text';

/**
 * One document's tree view: the Tree/Text choice, the open containers, the selection and the
 * search query. It outlives the view component, so a document keeps its tree across tab
 * switches. `expanded` and `selected` refer to the index last passed to `show`.
 */
export class JsonViewState {
  view = $state<JsonViewChoice>('tree');
  query = $state('');
  #expanded = $state.raw<ReadonlySet<number> | null>(null);
  #selected = $state(-1);
  #index: JsonIndex | null = null;

  constructor(textLength: number) {
    this.view = textLength > TREE_TEXT_LIMIT ? 'text' : 'tree';
  }

  get expanded(): ReadonlySet<number> {
    return this.#expanded ?? new Set();
  }

  get selected(): number {
    return this.#selected;
  }

  /** Takes a parse result, keeping what was open by path when the text was edited. */
  show(index: JsonIndex): void {
    if (index === this.#index) return;
    const old = this.#index;
    this.#index = index;
    if (this.#expanded === null || old === null) {
      this.#expanded = initialExpansion(index);
      this.#selected = -1;
      return;
    }
    if (old.text === index.text) return;
    const carried = carryExpansion(old, { expanded: this.#expanded, selected: this.#selected }, index);
    this.#expanded = carried.expanded;
    this.#selected = carried.selected;
  }

  toggle(id: number): void {
    const next = new Set(this.expanded);
    if (!next.delete(id)) next.add(id);
    this.#expanded = next;
  }

  setOpen(id: number, open: boolean): void {
    if (this.expanded.has(id) !== open) this.toggle(id);
  }

  expandAll(): void {
    if (this.#index) this.#expanded = expandAll(this.#index);
  }

  collapseAll(): void {
    this.#expanded = collapseAll();
  }

  openLevels(levels: number): void {
    if (this.#index) this.#expanded = expandLevels(this.#index, levels);
  }

  /** Selects a node, opening its ancestors first when asked. */
  select(id: number, reveal = false): void {
    if (reveal && this.#index) this.#expanded = revealNode(this.#index, this.expanded, id);
    this.#selected = id;
  }
}

const states = new WeakMap<object, JsonViewState>();

/** The view state of a document, made on first use and kept for the rest of the run. */
export function jsonViewStateOf(doc: { readonly text: string }): JsonViewState {
  let state = states.get(doc);
  if (!state) {
    state = new JsonViewState(doc.text.length);
    states.set(doc, state);
  }
  return state;
}
