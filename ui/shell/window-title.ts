import { tabStore } from '../model/tabs.svelte';
import { platform } from '../platform/adapter';

/** "{name} – Nivra" with "• " in front while unsaved; "Nivra" with no document. */
export function windowTitle(doc: { name: string; dirty: boolean } | null): string {
  if (!doc) return 'Nivra';
  return `${doc.dirty ? '• ' : ''}${doc.name} – Nivra`;
}

/** Sets the window title only when it changes, so the host is not asked for nothing. */
export class WindowTitle {
  readonly #set: (title: string) => void;
  #last: string | null = null;

  constructor(set: (title: string) => void) {
    this.#set = set;
  }

  update(doc: { name: string; dirty: boolean } | null): void {
    const title = windowTitle(doc);
    if (title === this.#last) return;
    this.#last = title;
    this.#set(title);
  }
}

const title = new WindowTitle((text) => platform.setWindowTitle(text));

/** Brings the window title up to date with the active document. */
export function updateWindowTitle(): void {
  title.update(tabStore.active);
}
