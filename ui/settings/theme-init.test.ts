import { afterEach, beforeEach, expect, test, vi } from 'vitest';
// The page loads this file as a classic script, so the test evaluates its text the same way.
import script from '../public/theme-init.js?raw';

function runWith(stored: string | null, systemDark: boolean | null): string | null {
  if (stored === null) localStorage.removeItem('nivra.settings.v1');
  else localStorage.setItem('nivra.settings.v1', stored);
  vi.stubGlobal('matchMedia', systemDark === null ? undefined : (query: string) => ({ matches: systemDark && query === '(prefers-color-scheme: dark)' }));
  new Function(script)();
  return document.documentElement.getAttribute('data-theme');
}

beforeEach(() => document.documentElement.removeAttribute('data-theme'));
afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

test.each([
  ['stored dark paints dark', '{"theme":"dark"}', false, 'dark'],
  ['stored sepia', '{"theme":"sepia","fontSize":20}', true, 'sepia'],
  ['no record follows a dark system', null, true, 'dark'],
  ['no record follows a light system', null, false, 'light'],
  ['an empty theme counts as system', '{"theme":""}', true, 'dark'],
  ['a record without a theme counts as system', '{"fontSize":20}', true, 'dark'],
  ['unreadable text falls back to light', '{nope', true, 'light'],
  ['JSON null falls back to light', 'null', true, 'light'],
  ['system without the media query falls back to light', '{"theme":"system"}', null, 'light'],
  ['an unknown value is written as it is', '{"theme":"neon"}', false, 'neon'],
])('%s', (_name, stored, systemDark, expected) => {
  expect(runWith(stored, systemDark)).toBe(expected);
});

test('sets the first launch mark', () => {
  const mark = vi.spyOn(performance, 'mark');
  runWith(null, false);
  expect(mark).toHaveBeenCalledWith('nivra:html');
});
