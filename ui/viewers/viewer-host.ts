import type { EditorHandle } from '../editor/editor-handle';
import type { ViewMode } from '../model/document.svelte';
import type { ToastTone } from '../model/notices';
import type { ReaderPane } from '../model/panes';
import type { OutlineEntry } from '../render/render-result';

/** What a structured view needs from the screen around it; the shell fills it in. */
export interface ViewerHost {
  readonly mode: ViewMode;
  readonly editor: EditorHandle | null;
  /** The pane standing where the reader goes; a view registers itself here while it exists. */
  reader: ReaderPane | null;
  topLine: number;
  /** The tree moved or its selection did: its top line, and the node it stands at with its ancestors, as outline ids. */
  movedInTree(line: number, within: readonly string[]): void;
  toast(message: string, tone?: ToastTone, duration?: number): void;
}

/** The shell's record of a structured document's outline and summary. */
export interface StructureSlot<S> {
  publish(doc: object, outline: readonly OutlineEntry[], summary: S): void;
}
