import { expect, test } from 'vitest';
import { NarrowWindow, type NarrowQuery } from './narrow-window.svelte';

/** A media query the test changes by hand. */
function fakeQuery(matches: boolean) {
  let listener: ((event: { matches: boolean }) => void) | null = null;
  const query = {
    matches,
    addEventListener: (_type: string, callback: (event: { matches: boolean }) => void) => (listener = callback),
    removeEventListener: () => (listener = null),
  } as unknown as NarrowQuery;
  return { query, change: (next: boolean) => listener?.({ matches: next }), listening: () => listener !== null };
}

test.each([
  ['starting narrow', true, [], true, true],
  ['starting wide', false, [], false, true],
  ['narrowing keeps the drawer', false, [true], true, true],
  ['widening closes the drawer', true, [false], false, false],
  ['widening and narrowing again leaves it closed', true, [false, true], true, false],
])('%s', (_name, initially, changes, narrow, drawerOpen) => {
  const { query, change } = fakeQuery(initially);
  const watcher = new NarrowWindow();
  const drawer = { drawerOpen: true, closeDrawer: () => (drawer.drawerOpen = false) };
  watcher.watch(query, drawer);
  for (const next of changes) change(next);
  expect([watcher.narrow, drawer.drawerOpen]).toEqual([narrow, drawerOpen]);
});

test('stopping the watch stops listening', () => {
  const { query, listening } = fakeQuery(false);
  const stop = new NarrowWindow().watch(query, { closeDrawer: () => undefined });
  expect(listening()).toBe(true);
  stop();
  expect(listening()).toBe(false);
});

test('without media queries the window is wide and nothing is watched', () => {
  const watcher = new NarrowWindow();
  const drawer = { drawerOpen: true, closeDrawer: () => (drawer.drawerOpen = false) };
  watcher.watch(null, drawer)();
  expect([watcher.narrow, drawer.drawerOpen]).toEqual([false, true]);
});
