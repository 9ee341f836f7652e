import { expect, test } from 'vitest';
import { findKey, type FindKeyAction } from './find-keys';

const field = document.createElement('textarea');

test.each<[string, KeyboardEventInit, { open?: boolean; inBar?: boolean; target?: HTMLElement }, FindKeyAction]>([
  ['Ctrl+F is the find command’s, not the bar’s', { key: 'f', code: 'KeyF', ctrlKey: true }, { open: true, inBar: true, target: field }, null],
  ['F3 goes to the next match', { key: 'F3' }, { open: true }, 'next'],
  ['F3 in another field stays there', { key: 'F3' }, { open: true, target: field }, null],
  ['Shift+F3 goes back', { key: 'F3', shiftKey: true }, { open: true }, 'previous'],
  ['Ctrl+G goes to the next match', { key: 'g', ctrlKey: true }, { open: true }, 'next'],
  ['Ctrl+Shift+G goes back', { key: 'G', ctrlKey: true, shiftKey: true }, { open: true }, 'previous'],
  ['F3 does nothing while the bar is closed', { key: 'F3' }, {}, null],
  ['Alt+F is the menu, not find', { key: 'f', ctrlKey: true, altKey: true }, {}, null],
])('%s', (_name, init, { open = false, inBar = false, target = document.body }, action) => {
  const event = new KeyboardEvent('keydown', init);
  Object.defineProperty(event, 'target', { value: target });
  expect(findKey(event, open, inBar)).toBe(action);
});
