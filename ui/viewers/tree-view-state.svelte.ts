import { carryExpansion, expandAll, expandLevels, initialExpansion, revealNode, type TreeIndex, type TreeRules } from './tree-expansion';

/** Texts longer than this open in the Text view; a tree of them would cost too much memory. */
export const TREE_TEXT_LIMIT = 10_000_000;

export type ViewChoice = 'tree' | 'text';

/**
 * One document's tree view: the Tree/Text choice, the open nodes, the selection and the search
 * query. It outlives the view component, so a document keeps its tree across tab switches.
 * `expanded` and `selected` refer to the index last passed to `show`.
 */
export class TreeViewState<I extends TreeIndex> {
  view = $state<ViewChoice>('tree');
  query = $state('');
  #expanded = $state.raw<ReadonlySet<number> | null>(null);
  #selected = $state(-1);
  #index: I | null = null;
  readonly #rules: TreeRules<I>;

  constructor(rules: TreeRules<I>, textLength: number) {
    this.#rules = rules;
    this.view = textLength > TREE_TEXT_LIMIT ? 'text' : 'tree';
  }

  get expanded(): ReadonlySet<number> {
    return this.#expanded ?? new Set();
  }

  get selected(): number {
    return this.#selected;
  }

  /** Takes a parse result, keeping what was open by path when the text was edited. */
  show(index: I): void {
    if (index === this.#index) return;
    const old = this.#index;
    this.#index = index;
    if (this.#expanded === null || old === null) {
      this.#expanded = initialExpansion(this.#rules, index);
      this.#selected = -1;
      return;
    }
    if (old.text === index.text) return;
    const carried = carryExpansion(this.#rules, old, { expanded: this.#expanded, selected: this.#selected }, index);
    this.#expanded = carried.expanded;
    this.#selected = carried.selected;
  }

  toggle(id: number): void {
    const next = new Set(this.expanded);
    if (!next.delete(id)) next.add(id);
    this.#expanded = next;
  }

  expandAll(): void {
    if (this.#index) this.#expanded = expandAll(this.#rules, this.#index.tree);
  }

  collapseAll(): void {
    if (this.#index) this.#expanded = this.#rules.collapsed(this.#index);
  }

  openLevels(levels: number): void {
    if (this.#index) this.#expanded = expandLevels(this.#rules, this.#index.tree, levels);
  }

  /** Selects a node, opening its ancestors first when asked. */
  select(id: number, reveal = false): void {
    if (reveal && this.#index) this.#expanded = revealNode(this.#rules, this.#index.tree, this.expanded, id);
    this.#selected = id;
  }
}

/** Per-document view states of one format, made on first use and kept for the rest of the run. */
export function viewStates<I extends TreeIndex>(rules: TreeRules<I>): (doc: { readonly text: string }) => TreeViewState<I> {
  const states = new WeakMap<object, TreeViewState<I>>();
  return (doc) => {
    let state = states.get(doc);
    if (!state) {
      state = new TreeViewState(rules, doc.text.length);
      states.set(doc, state);
    }
    return state;
  };
}
