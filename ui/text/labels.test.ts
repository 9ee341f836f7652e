import { expect, test } from 'vitest';
import { encodingLabel, lineEndingLabel } from './labels';

test.each([
  ['utf-8', true, 'UTF-8 with BOM'],
  ['utf-8', false, 'UTF-8'],
  ['windows-1252', false, 'Windows-1252'],
  ['utf-16le', false, 'UTF-16 LE'],
  ['utf-16be', false, 'UTF-16 BE'],
  ['shift_jis', false, 'SHIFT_JIS'],
  ['us-ascii', false, 'US-ASCII'],
])('encodingLabel %s (mark %s) is %s', (encoding, bom, label) => {
  expect(encodingLabel({ encoding, bom })).toBe(label);
});

test.each([
  ['crlf', 'CRLF'],
  ['cr', 'CR'],
  ['lf', 'LF'],
  ['', 'LF'],
])('lineEndingLabel %s is %s', (eol, label) => {
  expect(lineEndingLabel(eol)).toBe(label);
});
