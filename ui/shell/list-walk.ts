/** One step from `from` through `count` options, wrapping at either end. */
export function wrapStep(from: number, step: 1 | -1, count: number): number {
  return count === 0 ? -1 : (((from + step) % count) + count) % count;
}

/**
 * The index reached by one step from `from` among the enabled entries, wrapping at either
 * end; from -1 a step down lands on the first enabled one. -1 when none is enabled.
 */
export function stepAmongEnabled(enabled: readonly boolean[], from: number, step: 1 | -1): number {
  let at = from < 0 && step < 0 ? enabled.length : from;
  for (let tried = 0; tried < enabled.length; tried++) {
    at = wrapStep(at, step, enabled.length);
    if (enabled[at]) return at;
  }
  return -1;
}
