import { expect, test } from 'vitest';
import { crc32 } from './crc32';

const utf8 = (text: string) => new TextEncoder().encode(text);

test('is zlib’s CRC-32, and continues from the CRC of the bytes before', () => {
  // The values zlib gives; the host's test of read_file_from uses the first.
  expect(crc32(utf8('hello '))).toBe(0xed81f9f6);
  expect(crc32(utf8('hello world'))).toBe(0x0d4a1185);
  expect(crc32(utf8('world'), crc32(utf8('hello ')))).toBe(0x0d4a1185);
  expect(crc32(new Uint8Array())).toBe(0);
});
