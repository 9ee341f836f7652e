import { expect, test, vi } from 'vitest';
import { OVERLAY_LOAD_FAILED, OverlayParts } from './overlay-parts.svelte';

function setup(results: ('ok' | 'fail')[]) {
  const reports: string[] = [];
  const idle: (() => void)[] = [];
  let loads = 0;
  const parts = new OverlayParts(
    async () => {
      const result = results[loads++];
      if (result === 'fail') throw new Error('offline');
      return { loaded: loads };
    },
    (message) => reports.push(message),
    { whenIdle: (callback) => idle.push(callback) },
  );
  return { parts, reports, idle, loads: () => loads };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('a need loads once and keeps the parts', async () => {
  const { parts, loads } = setup(['ok']);
  parts.need();
  parts.need();
  await settle();
  parts.need();
  expect([parts.parts, loads()]).toEqual([{ loaded: 1 }, 1]);
});

test('a failed need is reported and the next need tries again', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const { parts, reports } = setup(['fail', 'ok']);
  parts.need();
  await settle();
  expect([parts.parts, reports]).toEqual([null, [OVERLAY_LOAD_FAILED]]);
  parts.need();
  await settle();
  expect(parts.parts).toEqual({ loaded: 2 });
});

test('a preload waits for an idle moment, and its failure stays quiet', async () => {
  const { parts, reports, idle, loads } = setup(['fail']);
  parts.preloadWhenIdle();
  expect(loads()).toBe(0);
  idle[0]();
  await settle();
  expect([parts.parts, reports]).toEqual([null, []]);
});
