import type { Document } from '../model/document.svelte';
import type { ToastTone } from '../model/notices';
import type { PaneHandle, ReaderPane } from '../model/panes';

/** What the reader needs from the screen around it; the shell fills it in. */
export interface ReaderScreen {
  /** Registers the reader as the pane in the reader's place while it is attached. */
  attachReader(pane: ReaderPane): void;
  /** Withdraws the reader, unless another pane has taken its place meanwhile. */
  detachReader(pane: ReaderPane): void;
  /** The pane whose position counts: the editor in edit mode, otherwise the reader. */
  primaryPane(): PaneHandle | null;
  /** Writes the editor's pending keystrokes into its document; nothing without an editor. */
  flushEditor(): void;
  /** The reader started or stopped placing a long render in slices. */
  placing(busy: boolean): void;
  /**
   * The reader's top line changed; scrolling also reports how far down it is, 0..1, and the
   * line its current section is read at when that is not the top line.
   */
  readerMoved(line: number, progress?: number, sectionLine?: number): void;
  /** A link within the document is about to move the reader: where it stands is a place to come back to. */
  jumping(): void;
  /** How many images of the shown document could not be found. */
  imagesUnresolved(count: number): void;
  /** Documents whose remote media the user allowed for this run; replaced whenever it grows. */
  readonly remoteAllowed: ReadonlySet<string>;
  /** How many remote media the gate held back in the shown document, which is `doc`. */
  remoteBlocked(count: number, doc: Document | null): void;
  toast(message: string, tone: ToastTone, durationMs?: number): void;
}
