import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { checkProperty } from '../platform/property-check';
import { textEdits, type TextEdit } from './text-change';

function applyEdits(text: string, edits: readonly TextEdit[]): string {
  let patched = text;
  for (const edit of [...edits].reverse()) patched = patched.slice(0, edit.from) + edit.insert + patched.slice(edit.to);
  return patched;
}

// Blank lines at either end and lines repeated, so that line matching has choices to make.
const line = fc.constantFrom('', '', 'a', 'b', 'abc', 'X', '# H', '- item', '\r', 'é😀');
const text = fc
  .record({ lines: fc.array(line, { maxLength: 12 }), lead: fc.nat(3), trail: fc.nat(3), endsWithBreak: fc.boolean() })
  .map(({ lines, lead, trail, endsWithBreak }) => '\n'.repeat(lead) + lines.join('\n') + '\n'.repeat(trail) + (endsWithBreak ? '\n' : ''));

// A text and another made from it by a few line edits, the way a file is usually rewritten.
const rewritten = fc
  .tuple(text, fc.array(fc.record({ at: fc.nat(), remove: fc.nat(3), insert: fc.array(line, { maxLength: 3 }) }), { maxLength: 4 }))
  .map(([before, changes]) => {
    const lines = before.split('\n');
    for (const { at, remove, insert } of changes) lines.splice(at % (lines.length + 1), remove, ...insert);
    return [before, lines.join('\n')] as const;
  });

describe('textEdits', () => {
  test.each([
    ['a line added before a leading blank line', '\nabc\n', 'X\nabc\n', [{ from: 0, to: 0, insert: 'X' }]],
    ['a leading blank line removed', '\nabc\n', 'abc\n', [{ from: 0, to: 1, insert: '' }]],
    ['a leading blank line added', 'abc\n', '\nabc\n', [{ from: 0, to: 0, insert: '\n' }]],
    ['a text of blank lines grown at its start', '\n\n', 'a\n\n\n', [{ from: 0, to: 0, insert: 'a\n' }]],
    ['a trailing blank line added', 'abc\n', 'abc\n\n', [{ from: 4, to: 4, insert: '\n' }]],
    ['the first line changed', 'abc\ndef', 'xbc\ndef', [{ from: 0, to: 1, insert: 'x' }]],
  ])('%s', (_, before, after, edits) => {
    expect(textEdits(before, after)).toEqual(edits);
    expect(applyEdits(before, edits)).toBe(after);
  });

  test('the edits turn the old text into the new one, in order and apart', () => {
    const changed = fc.oneof(rewritten, fc.tuple(text, text));
    checkProperty(
      fc.property(changed, ([before, after]) => {
        const edits = textEdits(before, after);
        expect(applyEdits(before, edits)).toBe(after);
        edits.forEach((edit, index) => {
          expect(edit.from).toBeLessThanOrEqual(edit.to);
          if (index > 0) expect(edit.from).toBeGreaterThan(edits[index - 1].to);
        });
        if (before === after) expect(edits).toEqual([]);
      }),
      2000,
    );
  });
});
