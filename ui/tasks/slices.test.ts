import { describe, expect, test } from 'vitest';
import { nextMessageTask, nextTask, SLICE_MS, SliceClock, sliceDeadline } from './slices';

function fakeClock(start = 100) {
  let time = start;
  return { now: () => time, advance: (ms: number) => (time += ms) };
}

describe('slices', () => {
  test.each([
    [0, true],
    [SLICE_MS - 1, true],
    [SLICE_MS, false],
    [SLICE_MS + 5, false],
  ])('a deadline %d ms into the slice has time left: %s', (elapsed, left) => {
    const clock = fakeClock();
    const more = sliceDeadline(clock.now);
    clock.advance(elapsed);
    expect(more()).toBe(left);
  });

  test('a clock is spent after the slice and fresh again once restarted', () => {
    const clock = fakeClock();
    const slice = new SliceClock(clock.now);
    clock.advance(SLICE_MS);
    expect(slice.spent).toBe(false);
    clock.advance(1);
    expect(slice.spent).toBe(true);
    slice.restart();
    expect(slice.spent).toBe(false);
  });

  test.each([
    ['a timer', nextTask],
    ['a message', nextMessageTask],
  ])('%s resolves after the current task', async (_name, pause) => {
    const order: string[] = [];
    const paused = pause().then(() => order.push('after'));
    order.push('now');
    await paused;
    expect(order).toEqual(['now', 'after']);
  });
});
