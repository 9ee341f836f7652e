import { describe, expect, test } from 'vitest';
import { decodeWindows1252, encodeAscii, encodeWindows1252 } from './single-byte';

const UNASSIGNED = [0x81, 0x8d, 0x8f, 0x90, 0x9d];

describe('Windows-1252', () => {
  test.each([
    [0x80, '\u20ac'],
    [0x81, '\u0081'],
    [0x91, '\u2018'],
    [0x94, '\u201d'],
    [0x9f, '\u0178'],
    [0xa0, '\u00a0'],
    [0xe9, 'é'],
    [0x41, 'A'],
  ])('byte %i decodes to %j', (byte, char) => {
    expect(decodeWindows1252(new Uint8Array([byte]))).toBe(char);
  });

  test('every assigned byte survives a round trip', () => {
    const bytes = new Uint8Array(256).map((_, i) => i).filter((byte) => !UNASSIGNED.includes(byte));
    expect(encodeWindows1252(decodeWindows1252(bytes))).toEqual(bytes);
  });

  test('a long input decodes in slices without losing bytes', () => {
    const bytes = new Uint8Array(100_000).fill(0x80);
    expect(decodeWindows1252(bytes)).toBe('\u20ac'.repeat(100_000));
  });

  test.each([...UNASSIGNED.map((byte) => String.fromCharCode(byte)), '\u0080', '\u0100', '日', '😀'])('%j cannot be written', (text) => {
    expect(encodeWindows1252(`a${text}b`)).toBeNull();
  });
});

describe('ASCII', () => {
  test('writes text up to code 127', () => {
    expect(encodeAscii('a\u007f')).toEqual(new Uint8Array([0x61, 0x7f]));
  });
  test('refuses anything above', () => {
    expect(encodeAscii('caf\u00e9')).toBeNull();
  });
});
