/** The rows to render of a virtualized list: those in view and a margin either side. */
export interface RowWindow {
  first: number;
  /** One past the last rendered row. */
  end: number;
}

/** Rows from (top row − margin) to (bottom row + margin), clamped to the list. */
export function rowWindow(scrollTop: number, height: number, rowHeight: number, margin: number, rowCount: number): RowWindow {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - margin);
  const end = Math.min(rowCount, Math.ceil((scrollTop + height) / rowHeight) + margin);
  return { first: Math.min(first, end), end };
}

/** The scroll offset that puts a row a third of the way down the view. */
export function centredScrollTop(row: number, rowHeight: number, height: number): number {
  return Math.max(0, row * rowHeight - height / 3);
}

/** The last index whose value is not greater than `value` in an ascending array; 0 when none is. */
export function lastAtMost(values: ArrayLike<number>, value: number): number {
  return lastIndexAtMost(values.length, (index) => values[index], value);
}

/**
 * `lastAtMost` over `count` ascending values computed on demand, for lists too long to
 * compute every value of.
 */
export function lastIndexAtMost(count: number, valueAt: (index: number) => number, value: number): number {
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const mid = (low + high + 1) >>> 1;
    if (valueAt(mid) <= value) low = mid;
    else high = mid - 1;
  }
  return Math.max(0, low);
}
