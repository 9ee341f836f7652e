import { describe, expect, test } from 'vitest';
import { buildTextRows, firstRowOfLine, TextRowBuilder, markedParts, needsLargeTextView, rowEnd, ROW_CHARS } from './text-rows';
import { PieceText } from '../../text/piece-text';

function rowTexts(text: string): string[] {
  const rows = buildTextRows(text);
  return Array.from({ length: rows.count }, (_, row) => text.slice(rows.starts[row], rowEnd(text, rows, row)));
}

describe('buildTextRows', () => {
  test('an empty text has one row on line 0', () => {
    const rows = buildTextRows('');
    expect(rows.count).toBe(1);
    expect(Array.from(rows.lines)).toEqual([0]);
  });

  test('a 250-character line gives rows of 120, 120 and 10 characters', () => {
    const text = 'x'.repeat(250);
    expect(rowTexts(text).map((row) => row.length)).toEqual([120, 120, 10]);
    expect(Array.from(buildTextRows(text).lines)).toEqual([0, 0, 0]);
  });

  test('empty lines and a final line break each get a row', () => {
    const text = `a\n\n${'b'.repeat(ROW_CHARS)}\n`;
    expect(rowTexts(text)).toEqual(['a', '', 'b'.repeat(ROW_CHARS), '']);
    expect(Array.from(buildTextRows(text).lines)).toEqual([0, 1, 2, 3]);
  });

  test('a text of short lines keeps every row when the arrays widen', () => {
    const text = `${'ab\n'.repeat(5000)}${'x'.repeat(ROW_CHARS + 1)}`;
    const rows = buildTextRows(text);
    expect(rows.count).toBe(5002);
    expect(rowTexts(text).join('')).toBe(text.replaceAll('\n', ''));
    expect(Array.from(rows.lines.slice(-3))).toEqual([4999, 5000, 5000]);
  });

  test('built a slice at a time, the rows equal those built at once', () => {
    const text = `${'ab\n'.repeat(3000)}${'x'.repeat(ROW_CHARS * 2)}\nend`;
    const builder = new TextRowBuilder(text);
    let slices = 0;
    while (!builder.done) {
      let checks = 0;
      builder.advance(() => ++checks < 2);
      slices++;
      expect(builder.rows().count).toBeGreaterThan(0);
    }
    expect(slices).toBeGreaterThan(2);
    const whole = buildTextRows(text);
    expect(Array.from(builder.rows().starts)).toEqual(Array.from(whole.starts));
    expect(Array.from(builder.rows().lines)).toEqual(Array.from(whole.lines));
  });

  test.each([
    ['after a line break', 'one\ntwo\n', 'three\n'],
    ['in the middle of the last line', 'one\ntw', 'o\nthree'],
    ['to a last line longer than a row', 'one\n' + 'x'.repeat(100), 'y'.repeat(200) + '\nz'],
    ['to an empty text', '', 'one\n'],
  ])('a text that goes on %s is cut as if built whole, held as one string or as pieces', (_, before, added) => {
    const joined = before + added;
    const whole = buildTextRows(joined);
    const wholeTexts = rowTexts(joined);
    for (const grown of [joined, new PieceText([before, added])]) {
      const first = new TextRowBuilder(before);
      first.advance(() => true);
      const next = new TextRowBuilder(grown, first);
      next.advance(() => true);
      const rows = next.rows();
      expect([[...rows.starts], [...rows.lines]]).toEqual([[...whole.starts], [...whole.lines]]);
      expect(Array.from({ length: rows.count }, (_, row) => grown.slice(rows.starts[row], rowEnd(grown, rows, row)))).toEqual(wholeTexts);
    }
  });

  test('the first row of a line, also for a line split over several rows', () => {
    const rows = buildTextRows(`a\n${'b'.repeat(300)}\nc`);
    expect(firstRowOfLine(rows, 0)).toBe(0);
    expect(firstRowOfLine(rows, 1)).toBe(1);
    expect(firstRowOfLine(rows, 2)).toBe(4);
    expect(firstRowOfLine(rows, 9)).toBe(4);
  });
});

describe('markedParts', () => {
  test.each<[string, number, number, number, [string, string, string] | null]>([
    ['abcdef', 0, 6, 2, ['ab', 'c', 'def']],
    ['abcdef', 0, 3, 3, null],
    ['abcdef', 3, 6, 3, ['', 'd', 'ef']],
    ['abc', 0, 3, -1, null],
    // The end of a text that ends with a line break: a space on the last, empty row.
    ['ab\n', 3, 3, 3, ['', ' ', '']],
  ])('%j row %i..%i with the mark at %i', (text, start, end, mark, parts) => {
    expect(markedParts(text, start, end, mark)).toEqual(parts);
  });

  // A found word marks all its characters, on each row a long line's word runs over.
  test.each<[string, number, number, number, number, [string, string, string] | null]>([
    ['error at 10', 0, 11, 0, 5, ['', 'error', ' at 10']],
    ['abcdef', 0, 3, 2, 5, ['ab', 'c', '']],
    ['abcdef', 3, 6, 2, 5, ['', 'de', 'f']],
    ['abcdef', 3, 6, 0, 3, null],
    ['abcdef', 0, 3, 3, 5, null],
  ])('%j row %i..%i with the span %i..%i marked', (text, start, end, mark, markEnd, parts) => {
    expect(markedParts(text, start, end, mark, markEnd)).toEqual(parts);
  });
});

describe('needsLargeTextView', () => {
  test.each([
    ['short', false],
    ['x'.repeat(20_000), false],
    [`a\n${'x'.repeat(20_001)}\nb`, true],
    ['x\n'.repeat(500_001), true],
  ])('%#', (text, large) => {
    expect(needsLargeTextView(text)).toBe(large);
  });
});
