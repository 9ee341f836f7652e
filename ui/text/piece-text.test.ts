import { describe, expect, test } from 'vitest';
import { decodeAppended } from './append-decode';
import { PieceText } from './piece-text';

const text = (...pieces: string[]) => new PieceText(pieces);

describe('PieceText', () => {
  test.each([
    { name: 'within one piece', pieces: ['abcdef', 'ghi'], from: 1, to: 4 },
    { name: 'across one edge', pieces: ['abc', 'def'], from: 1, to: 5 },
    { name: 'across a whole middle piece', pieces: ['ab', 'cd', 'ef'], from: 1, to: 6 },
    { name: 'ending on an edge', pieces: ['abc', 'def'], from: 0, to: 3 },
    { name: 'starting on an edge', pieces: ['abc', 'def'], from: 3, to: 6 },
    { name: 'past the end', pieces: ['abc', 'def'], from: 4, to: 99 },
    { name: 'empty', pieces: ['abc', 'def'], from: 2, to: 2 },
    { name: 'with empty pieces among them', pieces: ['', 'ab', '', 'cd'], from: 1, to: 4 },
  ])('slices $name as the joined text does', ({ pieces, from, to }) => {
    expect(text(...pieces).slice(from, to)).toBe(pieces.join('').slice(from, to));
  });

  test.each([
    { name: 'a break in the first piece', pieces: ['a\nb', 'c\nd'], from: 0 },
    { name: 'a line spanning pieces', pieces: ['ab', 'cd', 'e\nf'], from: 0 },
    { name: 'from within a later piece', pieces: ['a\nb', 'c\nd\n'], from: 4 },
    { name: 'a break at a piece’s start', pieces: ['ab', '\ncd'], from: 1 },
    { name: 'no break after the offset', pieces: ['a\nb', 'cd'], from: 2 },
    { name: 'an offset past the end', pieces: ['a\n'], from: 5 },
  ])('finds the next line break: $name', ({ pieces, from }) => {
    expect(text(...pieces).indexOf('\n', from)).toBe(pieces.join('').indexOf('\n', from));
  });

  test('appending keeps the text read first as its own piece and answers a new text', () => {
    const first = text('x'.repeat(1000));
    const grown = first.append('ab').append('cd');
    expect(first.length).toBe(1000);
    expect([grown.length, grown.pieceCount, grown.slice(998, 1004)]).toEqual([1004, 2, 'xxabcd']);
    expect(grown.toString()).toBe(`${'x'.repeat(1000)}abcd`);
  });

  test('a long appended piece is not joined with the next', () => {
    const long = 'y'.repeat(20 * 1024);
    const grown = text('first').append(long).append('z');
    expect(grown.pieceCount).toBe(3);
    expect(grown.slice(grown.length - 2, grown.length)).toBe('yz');
  });

  test('a CR LF break split between two appended reads is one line break across pieces', () => {
    const bytes = new TextEncoder().encode('one\r\ntwo\r');
    const head = decodeAppended(bytes, 'utf-8', false);
    const tail = decodeAppended(new TextEncoder().encode('\nthree'), 'utf-8', true);
    if (!head || !tail) throw new Error('decoded nothing');
    const grown = text('zero\n').append(head.text).append(tail.text);
    expect(grown.toString()).toBe('zero\none\ntwo\nthree');
    expect(grown.indexOf('\n', 10)).toBe(12);
  });
});
