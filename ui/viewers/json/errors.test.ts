import { describe, expect, test } from 'vitest';
import { describeFound, errorAt } from './errors';

describe('describeFound', () => {
  test.each([
    { text: 'ab', offset: 2, found: 'the end of the file' },
    { text: 'ab', offset: 9, found: 'the end of the file' },
    { text: '\u0000', offset: 0, found: 'a control character (code 0)' },
    { text: '\u001f', offset: 0, found: 'a control character (code 31)' },
    { text: ' ', offset: 0, found: '“ ”' },
    { text: 'x\u{1F600}', offset: 1, found: '“\u{1F600}”' },
    { text: '\uD800x', offset: 0, found: '“\uD800”' },
  ])('$found at $offset', ({ text, offset, found }) => {
    expect(describeFound(text, offset)).toBe(found);
  });
});

describe('errorAt', () => {
  test.each([
    { text: '', offset: 0, line: 1, column: 1, at: 0 },
    { text: 'abc', offset: 2, line: 1, column: 3, at: 2 },
    { text: 'ab\ncd', offset: 2, line: 1, column: 3, at: 2 },
    { text: 'ab\ncd', offset: 3, line: 2, column: 1, at: 3 },
    { text: 'ab\n\ncd\n', offset: 5, line: 3, column: 2, at: 5 },
    { text: 'ab\n', offset: 3, line: 2, column: 1, at: 3 },
    { text: 'ab', offset: 10, line: 1, column: 3, at: 2 },
    { text: 'ab', offset: -4, line: 1, column: 1, at: 0 },
  ])('$offset in $text', ({ text, offset, line, column, at }) => {
    expect(errorAt(text, offset, 'm')).toEqual({ message: 'm', offset: at, line, column });
  });
});
