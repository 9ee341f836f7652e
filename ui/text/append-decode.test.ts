import { describe, expect, test } from 'vitest';
import { decodeAppended, type AppendedText } from './append-decode';
import { BOM, bytes, latin1, utf8 } from './sample-bytes';

interface Case {
  name: string;
  input: Uint8Array;
  encoding?: string;
  afterCr?: boolean;
  expected: AppendedText | null;
}

const none = { pairs: 0, lfs: 0, crs: 0 };
const lf = (lfs: number) => ({ ...none, lfs });

const cases: Case[] = [
  { name: 'ASCII lines', input: utf8('one\ntwo\n'), expected: { text: 'one\ntwo\n', used: 8, counts: lf(2) } },
  { name: 'whole UTF-8 characters', input: utf8('naïve → 𝄞\n'), expected: { text: 'naïve → 𝄞\n', used: 16, counts: lf(1) } },
  {
    name: 'a two-byte character cut after its first byte waits',
    input: bytes(utf8('caf'), [0xc3]),
    expected: { text: 'caf', used: 3, counts: none },
  },
  {
    name: 'a four-byte character cut after three bytes waits',
    input: bytes(utf8('a'), [0xf0, 0x9d, 0x84]),
    expected: { text: 'a', used: 1, counts: none },
  },
  { name: 'nothing but the start of a character', input: new Uint8Array([0xe2, 0x86]), expected: { text: '', used: 0, counts: none } },
  {
    name: 'the rest of a character whose start came before is not UTF-8 alone',
    input: bytes([0x86, 0x92], utf8('x')),
    expected: null,
  },
  { name: 'bytes that are not UTF-8', input: bytes(utf8('a'), [0xe9], utf8('b\n')), expected: null },
  {
    name: 'a mark inside the text stays a character',
    input: bytes(BOM, utf8('x')),
    expected: { text: '\ufeffx', used: 4, counts: none },
  },
  {
    name: 'CR LF breaks become LF',
    input: utf8('a\r\nb\r\n'),
    expected: { text: 'a\nb\n', used: 6, counts: { pairs: 2, lfs: 0, crs: 0 } },
  },
  {
    name: 'a CR at the end counts as lone until its next byte is known',
    input: utf8('a\r\nb\r'),
    expected: { text: 'a\nb\n', used: 5, counts: { pairs: 1, lfs: 0, crs: 1 } },
  },
  {
    name: 'the LF of a pair whose CR ended the text before',
    input: utf8('\nnext\r\n'),
    afterCr: true,
    expected: { text: 'next\n', used: 7, counts: { pairs: 2, lfs: 0, crs: -1 } },
  },
  {
    name: 'an LF after a text that ended otherwise is a break of its own',
    input: utf8('\nnext\n'),
    expected: { text: '\nnext\n', used: 6, counts: lf(2) },
  },
  {
    name: 'Windows-1252 takes every byte',
    input: latin1('caf\u00e9 \u0080\n'),
    encoding: 'windows-1252',
    expected: { text: 'café €\n', used: 7, counts: lf(1) },
  },
  { name: 'UTF-16 is read again whole', input: new Uint8Array([0x61, 0x00]), encoding: 'utf-16le', expected: null },
];

describe('decodeAppended', () => {
  test.each(cases)('$name', ({ input, encoding = 'utf-8', afterCr = false, expected }) => {
    expect(decodeAppended(input, encoding, afterCr)).toEqual(expected);
  });

  test('a character cut between two appends is whole once its bytes arrive', () => {
    const all = utf8('ab€\n');
    const first = decodeAppended(all.subarray(0, 3), 'utf-8', false);
    const second = decodeAppended(all.subarray(first?.used ?? 0), 'utf-8', false);
    expect([first?.text, second?.text]).toEqual(['ab', '€\n']);
  });
});
