import type { Overlays } from './overlays.svelte';

/** The media query of a narrow window: the outline then lives in a drawer. */
export const NARROW_QUERY = '(max-width: 760px)';

/** The narrow media query; null where media queries are unavailable, and the window counts as wide. */
export type NarrowQuery = Pick<MediaQueryList, 'matches' | 'addEventListener' | 'removeEventListener'> | null;

/** Whether the window is narrow, followed continuously once watched. */
export class NarrowWindow {
  #narrow = $state(false);

  get narrow(): boolean {
    return this.#narrow;
  }

  /** Follows the query until the returned function is called; widening closes the drawer. */
  watch(query: NarrowQuery, drawer: Pick<Overlays, 'closeDrawer'>): () => void {
    this.#narrow = query?.matches ?? false;
    if (!query) return () => {};
    const change = (event: { matches: boolean }) => {
      this.#narrow = event.matches;
      if (!event.matches) drawer.closeDrawer();
    };
    query.addEventListener('change', change);
    return () => query.removeEventListener('change', change);
  }
}

/** The page's narrow query. */
export function pageNarrowQuery(): NarrowQuery {
  return typeof window.matchMedia === 'function' ? window.matchMedia(NARROW_QUERY) : null;
}

/** The UI's one narrow-window watcher. */
export const narrowWindow = new NarrowWindow();
