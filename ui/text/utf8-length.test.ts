import { expect, test } from 'vitest';
import { utf8Length } from './utf8-length';

test.each([
  { text: '', bytes: 0 },
  { text: 'abc', bytes: 3 },
  { text: 'é', bytes: 2 },
  { text: '\u07ff\u0800', bytes: 5 },
  { text: '€', bytes: 3 },
  { text: '\u{1F600}', bytes: 4 },
  { text: 'a\u{1F600}b', bytes: 6 },
  { text: '\uD800', bytes: 4 },
  { text: '\uDC00', bytes: 3 },
])('$text is $bytes bytes', ({ text, bytes }) => {
  expect(utf8Length(text)).toBe(bytes);
  expect(utf8Length(text)).toBe(bytes);
});
