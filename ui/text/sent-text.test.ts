import { describe, expect, test } from 'vitest';
import { receivedText, sentBuffers, sentWhole, TextPieceEncoder } from './sent-text';

// Long enough for several pieces, with a surrogate pair where a piece would end.
const pieceChars = 1 << 19;
const straddling = 'a'.repeat(pieceChars - 1) + '😀' + 'é'.repeat(pieceChars);

describe('sent text', () => {
  test.each([
    { name: 'empty', text: '' },
    { name: 'ASCII', text: '{"a": [1, 2]}\n' },
    { name: 'wide characters and a surrogate pair', text: '["é", "€", "😀"]' },
    { name: 'a leading byte order mark, which offsets count', text: '\ufeff{"a": 1}' },
    { name: 'a surrogate pair where a piece ends', text: straddling },
  ])('$name arrives as it was, in UTF-8 pieces', ({ text }) => {
    const sent = sentWhole(text);
    expect('pieces' in sent).toBe(true);
    expect(receivedText(structuredClone(sent, { transfer: sentBuffers(sent) }))).toBe(text);
  });

  test.each([
    { name: 'a lone high surrogate', text: '["\ud800"]' },
    { name: 'a lone low surrogate in a later piece', text: 'a'.repeat(pieceChars + 3) + '\udc00' },
  ])('$name, which UTF-8 cannot carry, sends the string itself', ({ text }) => {
    const sent = sentWhole(text);
    expect(sent).toEqual({ text });
    expect(sentBuffers(sent)).toEqual([]);
    expect(receivedText(sent)).toBe(text);
  });

  test('encoding stops whenever asked and carries on from there', () => {
    const text = 'x'.repeat(pieceChars * 2 + 5);
    const encoder = new TextPieceEncoder(text);
    let slices = 0;
    while (!encoder.done) {
      slices++;
      encoder.advance(() => false);
    }
    expect(slices).toBe(3);
    expect(receivedText(encoder.result())).toBe(text);
  });
});
