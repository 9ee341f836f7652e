import type { Document } from '../model/document.svelte';
import type { IndentChoice } from './indent-choice';
import type { StructuredState } from './structured-state.svelte';
import type { TreeIndex, TreeRules } from './tree-expansion';
import type { SearchEnvironment, SearchResult } from './tree-search';
import type { TreeViewState } from './tree-view-state.svelte';
import type { ViewerHost } from './viewer-host';

/** A tree index with each node's place among its siblings. */
export type ViewIndex = TreeIndex & { readonly position: Uint32Array };

/** What the shared structured view needs to know of one format. */
export interface ViewFormat<I extends ViewIndex, P> {
  /** The format's name in labels: "JSON view", "JSON structure". */
  name: string;
  /** The text view's editor language. */
  language: 'json' | 'xml';
  state: StructuredState<Document, P>;
  indexOf(parsed: P): I | null;
  viewStateOf(doc: Document): TreeViewState<I>;
  rules: TreeRules<I>;
  /** Tree row element ids are this prefix and the node id. */
  rowIdPrefix: string;
  nodeLine(index: I, id: number): number;
  /** The node a navigation request's offset selects. */
  nodeAtOffset(index: I, offset: number): number;
  nodeOfOutlineId(index: I, outlineId: string): number | null;
  /** The outline id that stands for a node, whether or not the outline lists it. */
  outlineIdOf(id: number): string;
  search(index: I, query: string, env: SearchEnvironment, cancelled: () => boolean): Promise<SearchResult | null>;
  /** The index of a text parsed now, or null when it doesn't parse. */
  parse(text: string): I | null;
  /** The text written out from the tree; null minifies. */
  write(index: I, indent: IndentChoice | null): string;
  indentKey: string;
  formatTip: string;
  minifyTip: string;
  searchPlaceholder: string;
  searchLabel: string;
}

/** What the shell hands every structured view. */
export interface StructuredViewProps {
  doc: Document;
  host: ViewerHost;
  settings: { readonly value: { readonly editorWrap: boolean }; readonly isDark: boolean };
  onScroll?: (source: 'reader') => void;
  documentOnScreen: () => void;
}
