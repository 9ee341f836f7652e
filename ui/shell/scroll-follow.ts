import type { Document } from '../model/document.svelte';
import type { ScrollSource } from '../model/panes';
import type { UiState } from './ui-state.svelte';

/** How long a pane that was just moved to follow the other ignores its own scroll events. */
export const ECHO_SUPPRESSION_MS = 150;

export interface ScrollFollowEnvironment {
  ui: UiState;
  activeDocument(): Document | null;
  now(): number;
  nextFrame(callback: () => void): void;
}

/**
 * The one scroll callback of the panes. In edit mode it records the editor's position; in
 * split view the other pane follows once per frame, and the follower ignores its own
 * scroll events for a moment so the movement does not echo back.
 */
export class ScrollFollow {
  readonly #env: ScrollFollowEnvironment;
  readonly #ignoreUntil: Record<ScrollSource, number> = { reader: 0, editor: 0 };
  #trackPending = false;
  #followPending = false;

  constructor(env: ScrollFollowEnvironment) {
    this.#env = env;
  }

  onScroll(source: ScrollSource): void {
    const { ui } = this.#env;
    if (source === 'editor' && ui.mode === 'edit') this.#trackEditor();
    if (ui.mode !== 'split' || this.#followPending || this.#env.now() < this.#ignoreUntil[source]) return;
    this.#followPending = true;
    this.#env.nextFrame(() => {
      this.#followPending = false;
      const from = source === 'reader' ? ui.reader : ui.editor;
      const to = source === 'reader' ? ui.editor : ui.reader;
      if (!from || !to) return;
      this.#ignoreUntil[source === 'reader' ? 'editor' : 'reader'] = this.#env.now() + ECHO_SUPPRESSION_MS;
      to.scrollToLine(from.topLine());
    });
  }

  #trackEditor(): void {
    if (this.#trackPending) return;
    this.#trackPending = true;
    this.#env.nextFrame(() => {
      this.#trackPending = false;
      const { ui } = this.#env;
      if (!ui.editor) return;
      const line = ui.editor.topLine();
      ui.topLine = line;
      const doc = this.#env.activeDocument();
      if (doc) doc.topLine = line;
    });
  }
}
