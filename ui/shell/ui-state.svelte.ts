import type { ViewMode } from '../model/document.svelte';
import { tabStore, type TabStore } from '../model/tabs.svelte';
import type { EditorHandle } from '../editor/editor-handle';
import type { PaneHandle, ReaderPane } from '../model/panes';
import { Notices } from './notices.svelte';
import { Overlays } from './overlays.svelte';
import { Questions } from './questions.svelte';
import { ReaderPlacement } from './reader-placement';
import { ReadingHistory } from './reading-history.svelte';
import { ReadingPosition } from './reading-position.svelte';
import { ShownMedia } from './shown-media.svelte';

/**
 * What every view of the shell shares, each part with its own small interface: the view
 * mode, notifications, the modal question, the overlays, the reading position, the shown
 * media, the tabs' reading history and the mounted panes. The pane handles are plain
 * fields, so mounting a pane never re-renders the shell by itself.
 */
export class UiState {
  readonly #tabs: TabStore;
  /** The view mode while no document is open. */
  #idleMode = $state<ViewMode>('read');
  readonly notices = new Notices();
  readonly questions = new Questions();
  readonly overlays = new Overlays();
  readonly position = new ReadingPosition();
  readonly media = new ShownMedia();
  readonly placement = new ReaderPlacement();
  readonly history: ReadingHistory;
  /** Files from another program are being dragged over the window. */
  dragActive = $state(false);
  reader: ReaderPane | null = null;
  editor: EditorHandle | null = null;
  /** The find bar of the view where the reader goes, while that view has one. */
  readerFind: { show(): unknown } | null = null;

  constructor(tabs: TabStore) {
    this.#tabs = tabs;
    this.history = new ReadingHistory({
      activeDocument: () => tabs.active,
      openDocuments: () => tabs.documents,
      here: () => this.primaryPane()?.topLine() ?? null,
      goTo: (line) => {
        if (this.mode !== 'edit') this.reader?.scrollToLine(line);
        if (this.mode !== 'read') this.editor?.scrollToLine(line);
      },
    });
  }

  /** The active document's mode, or the idle mode while none is open. */
  get mode(): ViewMode {
    return this.#tabs.active?.mode ?? this.#idleMode;
  }

  set mode(mode: ViewMode) {
    const doc = this.#tabs.active;
    if (doc) doc.mode = mode;
    else this.#idleMode = mode;
  }

  /** The pane whose position counts: the editor in edit mode, otherwise the reader if there is one. */
  primaryPane(): PaneHandle | null {
    if (this.mode === 'edit') return this.editor;
    return this.reader ?? this.editor;
  }
}

/** The UI's one shared state. */
export const uiState = new UiState(tabStore);
