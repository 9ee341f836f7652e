/** Horizontal travel before pressing a tab turns into dragging it. */
export const TAB_DRAG_THRESHOLD_PX = 6;

/** Where a dragged tab would land: before the first tab whose middle lies right of the pointer, else at the end. */
export function dropPosition(middles: readonly number[], x: number): number {
  const index = middles.findIndex((middle) => middle > x);
  return index < 0 ? middles.length : index;
}

/** The index the tab takes in the list without it, so it lands exactly where the mark was. */
export function movedIndex(from: number, drop: number): number {
  return drop > from ? drop - 1 : drop;
}
