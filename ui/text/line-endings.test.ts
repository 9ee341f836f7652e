import { describe, expect, test } from 'vitest';
import { applyLineEnding, detectLineEndings, normalizeLineEndings } from './line-endings';

describe('detectLineEndings', () => {
  test.each([
    ['no breaks', 'abc', 'lf', false],
    ['empty', '', 'lf', false],
    ['only LF', 'a\nb\n', 'lf', false],
    ['only CRLF', 'a\r\nb\r\n', 'crlf', false],
    ['only CR', 'a\rb\r', 'cr', false],
    ['one pair and one lone LF', 'a\r\nb\nc', 'lf', true],
    ['two lone CRs and one pair', 'a\rb\rc\r\nd', 'cr', true],
    ['one pair and one lone CR', 'a\r\nb\rc', 'crlf', true],
    ['CRs equal to LFs', 'a\rb\nc', 'lf', true],
    ['pairs above LFs', 'a\r\nb\r\nc\nd', 'crlf', true],
    ['LF CR is a lone LF then a lone CR', 'a\n\rb', 'lf', true],
    ['CR at the very end', 'a\r', 'cr', false],
  ] as const)('%s', (_name, text, eol, mixedEol) => {
    expect(detectLineEndings(text)).toEqual({ eol, mixedEol });
  });
});

describe('normalizeLineEndings', () => {
  test.each([
    ['a\r\nb', 'a\nb'],
    ['a\rb', 'a\nb'],
    ['a\r\r\nb', 'a\n\nb'],
    ['a\n\rb', 'a\n\nb'],
    ['\r\n\r\n', '\n\n'],
    ['plain', 'plain'],
  ])('%j → %j', (input, expected) => {
    expect(normalizeLineEndings(input)).toBe(expected);
  });
});

describe('applyLineEnding', () => {
  test.each([
    ['a\nb\n', 'crlf', 'a\r\nb\r\n'],
    ['a\nb\n', 'cr', 'a\rb\r'],
    ['a\r\nb\rc', 'lf', 'a\nb\nc'],
    ['a\r\nb', 'crlf', 'a\r\nb'],
  ] as const)('%j as %s', (input, eol, expected) => {
    expect(applyLineEnding(input, eol)).toBe(expected);
  });
});
