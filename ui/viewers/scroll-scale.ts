/**
 * The engine lays out nothing taller than about 33 million px (a 100 MB text has millions of
 * rows), so a taller list gets a scroll range of this height and its offsets are scaled.
 */
export const MAX_SCROLL_PX = 15_000_000;

/** The height of the scroll range for content of `contentPx`. */
export function scrollRange(contentPx: number): number {
  return Math.min(contentPx, MAX_SCROLL_PX);
}

/** Content offsets per scroll offset; 1 while the content fits the scroll range. */
function factor(contentPx: number, viewPx: number): number {
  const range = scrollRange(contentPx);
  return range === contentPx || range <= viewPx ? 1 : (contentPx - viewPx) / (range - viewPx);
}

/** The offset into the content shown at the top of a view scrolled to `scrollTop`. */
export function contentOffset(scrollTop: number, contentPx: number, viewPx: number): number {
  return scrollTop * factor(contentPx, viewPx);
}

/** The scroll offset that shows the content from `contentTop` at the top of the view. */
export function scrollOffset(contentTop: number, contentPx: number, viewPx: number): number {
  return contentTop / factor(contentPx, viewPx);
}
