/**
 * The places a reader left by jumping within a document, to go back and forward through as
 * a browser does. A place is the fractional, zero-based source line at the reading mark, so
 * it holds whichever pane shows the document and however its layout changed meanwhile.
 */
export interface Trail {
  /** Places to go back to, the most recent last. */
  readonly back: readonly number[];
  /** Places gone back from, the nearest last. */
  readonly forward: readonly number[];
}

/** A step through the trail: where to go, and the trail after going there. */
export interface TrailStep {
  line: number;
  trail: Trail;
}

export const EMPTY_TRAIL: Trail = { back: [], forward: [] };

/** How many places each direction keeps; older ones are forgotten. */
export const TRAIL_LIMIT = 50;

/**
 * Places less than half a line apart are one place: a step to where the reader already is
 * would move nothing, and the whole pixels a view scrolls by never land on a fraction exactly.
 */
export function samePlace(a: number, b: number): boolean {
  return Math.abs(a - b) < 0.5;
}

function pushed(places: readonly number[], line: number): readonly number[] {
  const last = places[places.length - 1];
  const kept = last !== undefined && samePlace(last, line) ? places.slice(0, -1) : places;
  return [...kept, line].slice(-TRAIL_LIMIT);
}

/** The trail after a jump away from `from`: the place is kept, and the way forward is gone. */
export function jumpedFrom(trail: Trail, from: number): Trail {
  return { back: pushed(trail.back, from), forward: [] };
}

// Takes the nearest place of `from` that is not where the reader is, keeping `here` on the
// other side to come back to.
function step(from: readonly number[], to: readonly number[], here: number): { line: number; from: readonly number[]; to: readonly number[] } | null {
  let rest = from;
  while (rest.length > 0) {
    const line = rest[rest.length - 1];
    rest = rest.slice(0, -1);
    if (!samePlace(line, here)) return { line, from: rest, to: pushed(to, here) };
  }
  return null;
}

/** Going back from `here`; null when there is nowhere else to go back to. */
export function stepBack(trail: Trail, here: number): TrailStep | null {
  const taken = step(trail.back, trail.forward, here);
  return taken && { line: taken.line, trail: { back: taken.from, forward: taken.to } };
}

/** Going forward from `here`; null when there is nowhere else to go forward to. */
export function stepForward(trail: Trail, here: number): TrailStep | null {
  const taken = step(trail.forward, trail.back, here);
  return taken && { line: taken.line, trail: { back: taken.to, forward: taken.from } };
}
