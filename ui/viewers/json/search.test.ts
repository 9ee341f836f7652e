import { describe, expect, test } from 'vitest';
import { matchCounter, MATCH_LIMIT, searchJson, type SearchEnvironment } from './search';
import { indexOf } from './test-index';

function environment(stepMs = 0): SearchEnvironment & { pauses: number } {
  let clock = 0;
  const env = {
    pauses: 0,
    now: () => (clock += stepMs),
    pause: async () => {
      env.pauses++;
    },
  };
  return env;
}

describe('searchJson', () => {
  const index = indexOf('{"Name": "Ann", "tags": ["x\\u0041y", 12.5], "nested": {"name": null, "other": true}}');

  test.each([
    ['name', [1, 6]],
    ['ANN', [1]],
    ['xay', [3]],
    ['2.5', [4]],
    ['nul', [6]],
    ['tags', [2]],
    ['zzz', []],
  ])('%j matches nodes %j', async (query, ids) => {
    expect(await searchJson(index, query, environment(), () => false)).toEqual({ matches: ids, capped: false });
  });

  test('stops at the match limit', async () => {
    const many = indexOf(`[${Array.from({ length: 20_000 }, () => '"hit"').join(',')}]`);
    const result = await searchJson(many, 'hit', environment(), () => false);
    expect(result?.matches).toHaveLength(MATCH_LIMIT);
    expect(result?.capped).toBe(true);
    expect(matchCounter(false, 0, result, 'en-US')).toBe('1 of 10,000+');
  });

  test('yields when a slice takes too long, and stops once cancelled', async () => {
    const many = indexOf(`[${Array.from({ length: 5000 }, () => 1).join(',')}]`);
    const env = environment(20);
    let cancelled = false;
    const pause = env.pause;
    env.pause = async () => {
      await pause();
      cancelled = true;
    };
    expect(await searchJson(many, '1', env, () => cancelled)).toBeNull();
    expect(env.pauses).toBe(1);
  });

  test('the counter', () => {
    expect(matchCounter(true, -1, null)).toBe('…');
    expect(matchCounter(false, -1, { matches: [], capped: false })).toBe('No matches');
    expect(matchCounter(false, 1, { matches: [3, 4, 5], capped: false })).toBe('2 of 3');
  });
});
