import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { CHUNK_BLOCKS, HeightMap } from './height-map';

const seed = Number(process.env.FC_SEED) || Date.now() % 2 ** 31;

/** What the map must answer: every block's start added up from the first. */
function startsOf(heights: readonly number[]): number[] {
  const starts = [0];
  for (const height of heights) starts.push(starts[starts.length - 1] + height);
  return starts;
}

const height = fc.integer({ min: 0, max: 400 });
const change = fc.oneof(
  fc.record({
    kind: fc.constant('splice' as const),
    from: fc.nat(),
    removed: fc.nat({ max: 3 * CHUNK_BLOCKS }),
    heights: fc.array(height, { maxLength: 3 * CHUNK_BLOCKS }),
  }),
  fc.record({ kind: fc.constant('set' as const), from: fc.nat(), height }),
);

describe('a height map changed run by run', () => {
  test(`answers what one built from scratch answers (fast-check seed ${seed})`, () => {
    fc.assert(
      fc.property(
        fc.array(height, { maxLength: 4 * CHUNK_BLOCKS }),
        fc.array(change, { maxLength: 30 }),
        fc.integer({ min: 0, max: 100_000 }),
        (initial, changes, probe) => {
          const map = new HeightMap(initial);
          const heights = [...initial];
          for (const next of changes) {
            const from = heights.length === 0 ? 0 : next.from % (heights.length + (next.kind === 'splice' ? 1 : 0));
            if (next.kind === 'splice') {
              heights.splice(from, next.removed, ...next.heights);
              map.splice(from, next.removed, next.heights);
            } else if (from < heights.length) {
              heights[from] = next.height;
              map.set(from, next.height);
            }
          }
          const starts = startsOf(heights);
          expect(map.count).toBe(heights.length);
          expect(map.total).toBe(starts[heights.length]);
          for (let index = 0; index <= heights.length; index++) expect(map.offsetOf(index)).toBe(starts[index]);
          heights.forEach((value, index) => expect(map.get(index)).toBe(value));
          const last = starts.slice(0, heights.length).filter((start) => start <= probe).length - 1;
          expect(map.lastStarting((start) => start <= probe, -1)).toBe(last);
        },
      ),
      { seed, numRuns: 300 },
    );
  });

  test('stays right over thousands of single-block edits at one place', () => {
    const map = new HeightMap(Array.from({ length: 10 * CHUNK_BLOCKS }, () => 10));
    for (let key = 0; key < 5000; key++) map.splice(5 * CHUNK_BLOCKS, key % 2, [12]);
    expect(map.count).toBe(10 * CHUNK_BLOCKS + 2500);
    expect(map.offsetOf(map.count)).toBe(10 * 10 * CHUNK_BLOCKS + 2500 * 12);
  });
});
