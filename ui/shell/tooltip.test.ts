import { fireEvent } from '@testing-library/dom';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { tooltip, TOOLTIP_DELAY_MS } from './tooltip';

let button: HTMLButtonElement;
let detach: (() => void) | undefined;

/** Gives the control its tooltip; answers the teardown. */
const attach = (text: string, control: HTMLElement) => tooltip(text)(control) as () => void;

beforeEach(() => {
  vi.useFakeTimers();
  button = document.body.appendChild(document.createElement('button'));
  button.setAttribute('aria-label', 'More actions');
});

afterEach(() => {
  detach?.();
  vi.useRealTimers();
  document.body.innerHTML = '';
});

const shown = () => document.querySelector('[role=tooltip]')?.textContent ?? null;

function rest(on: Element = button) {
  fireEvent.pointerEnter(on);
  vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
}

test('shows once the pointer has rested on the control, and goes when it leaves', () => {
  detach = attach('More actions', button);
  fireEvent.pointerEnter(button);
  vi.advanceTimersByTime(TOOLTIP_DELAY_MS - 1);
  expect(shown()).toBeNull();
  vi.advanceTimersByTime(1);
  expect(shown()).toBe('More actions');
  fireEvent.pointerLeave(button);
  expect(shown()).toBeNull();
});

test.each(['pointerDown', 'contextMenu', 'keyDown', 'wheel'] as const)('goes at %s and stays away while the pointer stays', (name) => {
  detach = attach('More actions', button);
  rest();
  fireEvent[name](button);
  expect(shown()).toBeNull();
  vi.advanceTimersByTime(TOOLTIP_DELAY_MS * 10);
  expect(shown()).toBeNull();
});

test('never shows while the control’s own pop-up is open', () => {
  detach = attach('Reading settings', button);
  button.setAttribute('aria-expanded', 'true');
  rest();
  expect(shown()).toBeNull();
  fireEvent.pointerLeave(button);
  button.setAttribute('aria-expanded', 'false');
  rest();
  expect(shown()).toBe('Reading settings');
});

test('never shows while a menu is open elsewhere, only for the menu’s own items', () => {
  const menu = document.body.appendChild(document.createElement('div'));
  menu.setAttribute('role', 'menu');
  const item = menu.appendChild(document.createElement('button'));
  detach = attach('/home/me/notes.md', button);
  const detachItem = attach('/home/me/docs', item);
  rest();
  expect(shown()).toBeNull();
  rest(item);
  expect(shown()).toBe('/home/me/docs');
  detachItem();
});

test('the text describes the control unless it is its name already, and goes with the tooltip', () => {
  detach = attach('More actions', button);
  expect(button.hasAttribute('aria-description')).toBe(false);
  detach();
  detach = attach('Open a file (Ctrl+O)', button);
  expect(button.getAttribute('aria-description')).toBe('Open a file (Ctrl+O)');
  rest();
  detach();
  detach = undefined;
  expect([button.hasAttribute('aria-description'), shown()]).toEqual([false, null]);
});
