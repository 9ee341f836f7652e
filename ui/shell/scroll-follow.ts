import type { Document } from '../model/document.svelte';
import type { ScrollSource } from '../model/panes';
import type { UiState } from './ui-state.svelte';

/** How long a pane that was just moved to follow the other ignores its own scroll events. */
export const ECHO_SUPPRESSION_MS = 150;
/**
 * A moved pane reports its scroll a frame or two later (the editor lays out, then scrolls).
 * On a busy machine those frames take longer than the time above, so the echo is ignored
 * for at least this many frames as well, or it would move the leading pane back.
 */
export const ECHO_SUPPRESSION_FRAMES = 3;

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
  readonly #settlingFrames: Record<ScrollSource, number> = { reader: 0, editor: 0 };
  #trackPending = false;
  #followPending = false;

  constructor(env: ScrollFollowEnvironment) {
    this.#env = env;
  }

  onScroll(source: ScrollSource): void {
    const { ui } = this.#env;
    if (source === 'editor' && ui.mode === 'edit') this.#trackEditor();
    if (ui.mode !== 'split' || this.#followPending || this.#echoing(source)) return;
    this.#followPending = true;
    this.#env.nextFrame(() => {
      this.#followPending = false;
      const from = source === 'reader' ? ui.reader : ui.editor;
      const to = source === 'reader' ? ui.editor : ui.reader;
      if (!from || !to) return;
      this.#suppressEcho(source === 'reader' ? 'editor' : 'reader');
      to.scrollToLine(from.topLine());
    });
  }

  #echoing(source: ScrollSource): boolean {
    return this.#settlingFrames[source] > 0 || this.#env.now() < this.#ignoreUntil[source];
  }

  #suppressEcho(pane: ScrollSource): void {
    this.#ignoreUntil[pane] = this.#env.now() + ECHO_SUPPRESSION_MS;
    const counting = this.#settlingFrames[pane] > 0;
    this.#settlingFrames[pane] = ECHO_SUPPRESSION_FRAMES;
    if (counting) return;
    const countDown = () => {
      this.#settlingFrames[pane] -= 1;
      if (this.#settlingFrames[pane] > 0) this.#env.nextFrame(countDown);
    };
    this.#env.nextFrame(countDown);
  }

  #trackEditor(): void {
    if (this.#trackPending) return;
    this.#trackPending = true;
    this.#env.nextFrame(() => {
      this.#trackPending = false;
      const { ui } = this.#env;
      if (!ui.editor) return;
      const line = ui.editor.topLine();
      ui.position.moved(line);
      const doc = this.#env.activeDocument();
      if (doc) doc.topLine = line;
    });
  }
}
