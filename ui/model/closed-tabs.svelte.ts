import type { ViewMode } from './document.svelte';
import type { FileRef } from '../platform/types';

/** A closed file as it was left: enough to bring it back where the user was. */
export interface ClosedTab {
  ref: FileRef;
  mode: ViewMode;
  topLine: number;
}

export const CLOSED_TABS_KEPT = 10;

/** The last closed files, newest last; not kept across runs. */
export class ClosedTabs {
  #entries: ClosedTab[] = [];
  #count = $state(0);

  /** How many closed tabs can be reopened (observable). */
  get count(): number {
    return this.#count;
  }

  push(entry: ClosedTab): void {
    this.#entries = [...this.#entries, entry].slice(-CLOSED_TABS_KEPT);
    this.#count = this.#entries.length;
  }

  /** Takes the newest entry, or null when there is none. */
  pop(): ClosedTab | null {
    const entry = this.#entries.pop() ?? null;
    this.#count = this.#entries.length;
    return entry;
  }
}
