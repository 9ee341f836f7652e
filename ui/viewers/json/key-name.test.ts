import { expect, test } from 'vitest';
import { keyName } from './key-name';

test.each([
  { token: '"plain"', name: 'plain' },
  { token: '""', name: '' },
  { token: '"\\u0061"', name: 'a' },
  { token: '"a\\"b\\\\c\\/d"', name: 'a"b\\c/d' },
  { token: '"\\b\\f\\n\\r\\t"', name: '\b\f\n\r\t' },
  { token: '"x\\uD83D\\uDE00y"', name: 'x\u{1F600}y' },
  { token: '"\\uDE00"', name: '\uDE00' },
  { token: '"\\u00e9\\u00C9"', name: 'éÉ' },
])('$token names $name', ({ token, name }) => {
  const text = `{${token}: 1}`;
  expect(keyName(text, 1, 1 + token.length)).toBe(name);
});
