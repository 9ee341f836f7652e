import { describe, expect, test } from 'vitest';
import { SettingsStore } from '../settings/settings.svelte';
import { OutlineResize } from './outline-resize.svelte';

function setup(width: number) {
  const settings = new SettingsStore(null, null);
  settings.update({ outlineWidth: width });
  return { settings, resize: new OutlineResize(settings) };
}

describe('dragging', () => {
  test.each([
    ['wider by the travel', 272, [300, 340], 312],
    ['beyond the maximum stops at 480', 400, [100, 400], 480],
    ['below the minimum stops at 200', 272, [500, 100], 200],
    ['back where it started', 272, [300, 350, 300], 272],
  ])('%s', (_name, width, [start, ...moves], expected) => {
    const { settings, resize } = setup(width);
    resize.begin(start);
    for (const x of moves) resize.move(x);
    expect([resize.width, resize.dragging, settings.value.outlineWidth]).toEqual([expected, true, width]);
    resize.end();
    expect([resize.width, resize.dragging, settings.value.outlineWidth]).toEqual([expected, false, expected]);
  });

  test('a press without movement saves nothing, and moves without a press do nothing', () => {
    const { settings } = setup(300);
    const saved: (number | undefined)[] = [];
    const resize = new OutlineResize({ value: settings.value, update: (changes) => void saved.push(changes.outlineWidth) });
    resize.move(500);
    resize.begin(10);
    resize.end();
    resize.move(500);
    expect([saved, resize.width, resize.dragging]).toEqual([[], 300, false]);
  });
});

describe('keys', () => {
  test.each([
    ['Right widens by 16', 272, 'ArrowRight', false, 288],
    ['Left narrows by 16', 272, 'ArrowLeft', false, 256],
    ['Shift+Right widens by 48', 272, 'ArrowRight', true, 320],
    ['Shift+Right from 460 stops at 480', 460, 'ArrowRight', true, 480],
    ['Shift+Left from 210 stops at 200', 210, 'ArrowLeft', true, 200],
  ])('%s', (_name, width, key, shift, expected) => {
    const { settings, resize } = setup(width);
    expect(resize.key(key, shift)).toBe(true);
    expect(settings.value.outlineWidth).toBe(expected);
  });

  test('other keys are left alone', () => {
    const { settings, resize } = setup(272);
    expect(resize.key('ArrowUp', false)).toBe(false);
    expect(settings.value.outlineWidth).toBe(272);
  });
});
