import { afterEach, expect, test } from 'vitest';
import { watchWindowEvents } from './window-events';

let stop = () => {};
afterEach(() => stop());

function watch() {
  const calls: string[] = [];
  stop = watchWindowEvents(window, document, {
    checkExternalChanges: () => void calls.push('check'),
    writeDrafts: () => void calls.push('drafts'),
    flushEditor: () => void calls.push('flush'),
    key: (event) => void calls.push(`key ${event.key}`),
  });
  return calls;
}

function pageBecomes(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}

test.each([
  ['gaining focus checks for changes on disk', () => window.dispatchEvent(new Event('focus')), ['check']],
  ['losing focus writes drafts', () => window.dispatchEvent(new Event('blur')), ['drafts']],
  ['a hidden page writes drafts', () => pageBecomes('hidden'), ['drafts']],
  ['a visible page checks for changes on disk', () => pageBecomes('visible'), ['check']],
  ['leaving the page flushes the editor', () => window.dispatchEvent(new Event('beforeunload')), ['flush']],
  ['keys reach the key handler', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' })), ['key a']],
])('%s', (_name, happen, expected) => {
  const calls = watch();
  happen();
  expect(calls).toEqual(expected);
});

test('after the teardown nothing is followed', () => {
  const calls = watch();
  stop();
  window.dispatchEvent(new Event('focus'));
  window.dispatchEvent(new Event('blur'));
  pageBecomes('hidden');
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
  expect(calls).toEqual([]);
});
