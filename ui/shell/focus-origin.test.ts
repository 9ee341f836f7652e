import { afterEach, expect, it } from 'vitest';
import { watchFocusOrigin } from './focus-origin';

let stop = () => {};
afterEach(() => {
  stop();
  document.body.replaceChildren();
});

function pane(): HTMLElement {
  const element = document.createElement('div');
  element.tabIndex = 0;
  document.body.append(element);
  return element;
}

const origin = () => document.documentElement.dataset.focusOrigin;
const key = (name: string) => window.dispatchEvent(new KeyboardEvent('keydown', { key: name }));
const press = () => window.dispatchEvent(new Event('pointerdown'));

it.each([
  ['focus moved by the program before any input', () => {}, 'pointer'],
  ['focus after a click', press, 'pointer'],
  ['focus after Tab', () => key('Tab'), 'keyboard'],
  ['focus after a key and then a click', () => (key('Tab'), press()), 'pointer'],
  ['focus after a click and then a key', () => (press(), key('Tab')), 'keyboard'],
])('%s', (_, input, expected) => {
  stop = watchFocusOrigin(window, document.documentElement);
  input();
  pane().focus();
  expect(origin()).toBe(expected);
});

it('keeps the mark of how focus came while keys are pressed in the focused pane', () => {
  stop = watchFocusOrigin(window, document.documentElement);
  press();
  pane().focus();
  key('PageDown');
  key('ArrowDown');
  expect(origin()).toBe('pointer');
});

it('takes the mark away when it stops watching', () => {
  stop = watchFocusOrigin(window, document.documentElement);
  pane().focus();
  stop();
  expect(origin()).toBeUndefined();
});
