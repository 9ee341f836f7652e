import type { ViewMode } from '../model/document.svelte';
import { tabStore, type TabStore } from '../model/tabs.svelte';
import type { QuestionRequest } from '../lifecycle/lifecycle-ui';
import type { ToastTone } from '../model/notices';
import type { EditorHandle } from '../editor/editor-handle';
import type { PaneHandle, ReaderPane } from '../model/panes';
import { ShownMedia } from './shown-media.svelte';

export interface Toast {
  id: number;
  message: string;
  tone: ToastTone;
}

/** A question being shown, with the function that answers the caller's wait. */
export interface DialogRequest extends QuestionRequest {
  resolve(value: string): void;
}

export const TOAST_DURATION_MS = 4200;
export const ERROR_TOAST_MIN_MS = 7000;
const MAX_TOASTS = 3;

/**
 * The state every view of the UI shares: view mode, overlays, notifications, the one modal
 * question, scroll and cursor positions, image counters and the mounted panes. The pane
 * handles and the set of allowed documents are plain fields, so scrolling and allowing
 * never re-render the shell by themselves.
 */
export class UiState {
  readonly #tabs: TabStore;
  #toastCounter = 0;
  #toasts = $state.raw<readonly Toast[]>([]);
  #dialog = $state.raw<DialogRequest | null>(null);
  // Questions asked while one is on screen wait here in order; none is answered for the user.
  #waiting: DialogRequest[] = [];

  /** The view mode while no document is open. */
  idleMode = $state<ViewMode>('read');
  paletteOpen = $state(false);
  settingsOpen = $state(false);
  shortcutsOpen = $state(false);
  aboutOpen = $state(false);
  menuOpen = $state(false);
  drawerOpen = $state(false);
  dragActive = $state(false);
  topLine = $state(0);
  readProgress = $state(0);
  cursor = $state.raw({ line: 1, col: 1 });
  readonly media = new ShownMedia();
  reader: ReaderPane | null = null;
  editor: EditorHandle | null = null;

  constructor(tabs: TabStore) {
    this.#tabs = tabs;
  }

  /** The active document's mode, or the idle mode while none is open. */
  get mode(): ViewMode {
    return this.#tabs.active?.mode ?? this.idleMode;
  }

  set mode(mode: ViewMode) {
    const doc = this.#tabs.active;
    if (doc) doc.mode = mode;
    else this.idleMode = mode;
  }

  get toasts(): readonly Toast[] {
    return this.#toasts;
  }

  get dialog(): DialogRequest | null {
    return this.#dialog;
  }

  /** Shows a notification; errors stay at least seven seconds, and only the three newest are kept. */
  toast(message: string, tone: ToastTone = 'info', duration = TOAST_DURATION_MS): void {
    this.#toastCounter += 1;
    const id = this.#toastCounter;
    this.#toasts = [...this.#toasts.slice(-(MAX_TOASTS - 1)), { id, message, tone }];
    setTimeout(() => this.dismissToast(id), tone === 'error' ? Math.max(duration, ERROR_TOAST_MIN_MS) : duration);
  }

  dismissToast(id: number): void {
    if (this.#toasts.some((toast) => toast.id === id)) this.#toasts = this.#toasts.filter((toast) => toast.id !== id);
  }

  /**
   * Shows the modal question and answers the chosen button's value, or the cancel value on
   * Escape. The dialog is gone before the caller resumes. A question asked while another is
   * shown waits until the ones before it are answered.
   */
  ask(request: QuestionRequest): Promise<string> {
    return new Promise((resolve) => {
      const shown: DialogRequest = {
        ...request,
        resolve: (value) => {
          if (this.#dialog !== shown) return;
          this.#dialog = this.#waiting.shift() ?? null;
          resolve(value);
        },
      };
      if (this.#dialog) this.#waiting.push(shown);
      else this.#dialog = shown;
    });
  }

  /** Closes the palette, the panels and the menu; the drawer and a question stay. */
  closeOverlays(): void {
    this.paletteOpen = false;
    this.settingsOpen = false;
    this.shortcutsOpen = false;
    this.aboutOpen = false;
    this.menuOpen = false;
  }

  /** The pane whose position counts: the editor in edit mode, otherwise the reader if there is one. */
  primaryPane(): PaneHandle | null {
    if (this.mode === 'edit') return this.editor;
    return this.reader ?? this.editor;
  }
}

/** The UI's one shared state. */
export const uiState = new UiState(tabStore);
