import { describe, expect, test } from 'vitest';
import { EMPTY_TRAIL, jumpedFrom, stepBack, stepForward, TRAIL_LIMIT, type Trail } from './reading-trail';

/** One thing the reader does: jump away from a line, or step back or forward from one. */
type Move = ['jump', number] | ['back' | 'forward', number];

/** Plays the moves, answering where each step went (null for a step that went nowhere). */
function play(moves: readonly Move[], start: Trail = EMPTY_TRAIL): { trail: Trail; went: (number | null)[] } {
  let trail = start;
  const went: (number | null)[] = [];
  for (const [kind, line] of moves) {
    if (kind === 'jump') {
      trail = jumpedFrom(trail, line);
      continue;
    }
    const step = kind === 'back' ? stepBack(trail, line) : stepForward(trail, line);
    went.push(step?.line ?? null);
    if (step) trail = step.trail;
  }
  return { trail, went };
}

describe('the reading trail', () => {
  test.each<[string, Move[], (number | null)[], Trail]>([
    [
      'nothing to go back or forward to at first',
      [
        ['back', 4],
        ['forward', 4],
      ],
      [null, null],
      EMPTY_TRAIL,
    ],
    [
      'back returns to the place jumped from',
      [
        ['jump', 12.25],
        ['back', 80],
      ],
      [12.25],
      { back: [], forward: [80] },
    ],
    [
      'forward returns to where back left',
      [
        ['jump', 12.25],
        ['back', 80],
        ['forward', 12.25],
      ],
      [12.25, 80],
      { back: [12.25], forward: [] },
    ],
    [
      'back and forward walk several jumps in order',
      [
        ['jump', 3],
        ['jump', 40],
        ['back', 90],
        ['back', 40],
        ['forward', 3],
        ['forward', 40],
      ],
      [40, 3, 40, 90],
      { back: [3, 40], forward: [] },
    ],
    [
      'a jump after going back drops the way forward',
      [
        ['jump', 3],
        ['jump', 40],
        ['back', 90],
        ['back', 40],
        ['jump', 3],
        ['forward', 60],
      ],
      [40, 3, null],
      { back: [3], forward: [] },
    ],
    [
      'scrolling after a jump leaves where back goes',
      [
        ['jump', 5],
        ['back', 140.5],
      ],
      [5],
      { back: [], forward: [140.5] },
    ],
    [
      'two jumps from one place keep it once',
      [
        ['jump', 7],
        ['jump', 7.2],
        ['back', 30],
      ],
      [7.2],
      { back: [], forward: [30] },
    ],
    [
      'a place where the reader already is is passed over',
      [
        ['jump', 7],
        ['jump', 20],
        ['back', 20.3],
      ],
      [7],
      { back: [], forward: [20.3] },
    ],
    [
      'no step when every place is where the reader is',
      [
        ['jump', 7],
        ['back', 7.1],
      ],
      [null],
      { back: [7], forward: [] },
    ],
    [
      'forward passes over where the reader is too',
      [
        ['jump', 7],
        ['back', 50],
        ['forward', 50.2],
      ],
      [7, null],
      { back: [], forward: [50] },
    ],
  ])('%s', (_name, moves, went, trail) => {
    const played = play(moves);
    expect(played.went).toEqual(went);
    expect(played.trail).toEqual(trail);
  });

  test('keeps only the latest places in each direction', () => {
    const jumps: Move[] = Array.from({ length: TRAIL_LIMIT + 5 }, (_, index) => ['jump', index * 10]);
    const { trail } = play(jumps);
    expect(trail.back).toHaveLength(TRAIL_LIMIT);
    expect(trail.back[0]).toBe(50);
    const backs: Move[] = Array.from({ length: TRAIL_LIMIT }, (_, index) => ['back', (TRAIL_LIMIT + 5 - index) * 10]);
    const walked = play(backs, trail);
    expect(walked.went.at(-1)).toBe(50);
    expect(walked.trail.forward).toHaveLength(TRAIL_LIMIT);
  });

  test('leaves the trail it was given as it was', () => {
    const trail = jumpedFrom(jumpedFrom(EMPTY_TRAIL, 1), 9);
    const copy = structuredClone(trail);
    stepBack(trail, 30);
    jumpedFrom(trail, 30);
    expect(trail).toEqual(copy);
  });
});
