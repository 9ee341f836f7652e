import type { UiState } from './ui-state.svelte';

/** The media query of a narrow window: the outline then lives in a drawer. */
export const NARROW_QUERY = '(max-width: 760px)';

export type NarrowQuery = Pick<MediaQueryList, 'matches' | 'addEventListener' | 'removeEventListener'>;

/** Whether the window is narrow, followed continuously once watched. */
export class NarrowWindow {
  #narrow = $state(false);

  get narrow(): boolean {
    return this.#narrow;
  }

  /** Follows the query until the returned function is called; widening closes the drawer. */
  watch(query: NarrowQuery, ui: Pick<UiState, 'drawerOpen'>): () => void {
    this.#narrow = query.matches;
    const change = (event: { matches: boolean }) => {
      this.#narrow = event.matches;
      if (!event.matches) ui.drawerOpen = false;
    };
    query.addEventListener('change', change);
    return () => query.removeEventListener('change', change);
  }
}

/** The UI's one narrow-window watcher. */
export const narrowWindow = new NarrowWindow();
