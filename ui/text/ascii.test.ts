import { expect, test } from 'vitest';
import { isAscii } from './ascii';

const ascii = (length: number) => new Uint8Array(length).fill(0x61);
const withByte = (length: number, at: number, byte: number) => {
  const bytes = ascii(length);
  bytes[at] = byte;
  return bytes;
};
/** The bytes seen through a view that starts `offset` bytes into a larger buffer, as a read may hand them over. */
const offsetBy = (bytes: Uint8Array, offset: number) => {
  const backing = new Uint8Array(bytes.length + offset);
  backing.set(bytes, offset);
  return backing.subarray(offset);
};

test.each([
  ['empty', new Uint8Array(), true],
  ['one byte', ascii(1), true],
  ['every byte below 0x80', Uint8Array.from({ length: 128 }, (_, i) => i), true],
  ['0x80 first', withByte(64, 0, 0x80), false],
  ['0xff in the last byte of a word', withByte(64, 7, 0xff), false],
  ['a high byte in a later block', withByte(100_000, 70_000, 0xc3), false],
  ['a high byte in the tail after the last word', withByte(67, 66, 0x80), false],
  ['unaligned view, ASCII', offsetBy(ascii(50), 3), true],
  ['unaligned view, high byte in the head', offsetBy(withByte(50, 0, 0xe9), 1), false],
  ['unaligned view, high byte in the words', offsetBy(withByte(50, 20, 0xe9), 2), false],
  ['unaligned view, high byte at the end', offsetBy(withByte(50, 49, 0xe9), 1), false],
  ['unaligned view shorter than its way to a word', offsetBy(ascii(2), 1), true],
  ['unaligned view ending before a word, high byte', offsetBy(withByte(2, 1, 0xe9), 1), false],
])('%s', (_, bytes, expected) => {
  expect(isAscii(bytes)).toBe(expected);
});
