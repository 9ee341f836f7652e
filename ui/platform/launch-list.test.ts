import { expect, test } from 'vitest';
import { parseLaunchAnswer } from './launch-answer';
import { takeLaunchList } from './launch-list';

test.each([
  ['a list of strings', ['/a.md', '/b.md'], ['/a.md', '/b.md']],
  ['an empty list', [], []],
  ['a list with a number', ['/a.md', 3], null],
  ['a string', '/a.md', null],
  ['nothing', undefined, null],
])('%s', (_name, value, expected) => {
  const target: { __NIVRA_LAUNCH__?: unknown } = { __NIVRA_LAUNCH__: value };
  expect(takeLaunchList(target)).toEqual(expected);
  expect('__NIVRA_LAUNCH__' in target).toBe(false);
});

test('the launch answer splits into stat and bytes', () => {
  const head = new TextEncoder().encode('{"path":"/a.md","name":"a.md","modified":null,"size":2,"identity":"2049:77"}');
  const answer = new Uint8Array(4 + head.length + 2);
  new DataView(answer.buffer).setUint32(0, head.length, true);
  answer.set(head, 4);
  answer.set([0x68, 0x69], 4 + head.length);
  const { stat, bytes } = parseLaunchAnswer(answer);
  expect(stat).toEqual({ path: '/a.md', name: 'a.md', modified: null, size: 2, identity: '2049:77' });
  expect([...bytes]).toEqual([0x68, 0x69]);
});

test.each([
  ['shorter than its length field', [1, 0]],
  ['a length beyond the answer', [9, 0, 0, 0, 0x7b]],
])('an answer %s is refused', (_name, bytes) => {
  expect(() => parseLaunchAnswer(new Uint8Array(bytes))).toThrow('The launch file answer is truncated.');
});
