import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { checkProperty } from '../../platform/property-check';
import { parseJson } from './parse';
import { indexOf } from './test-index';
import { writeJson, type JsonIndent } from './write-tree';

/** Pieces that turn a JSON text into a broken one, or now and then into another valid one. */
const piece = fc.constantFrom('{', '}', '[', ']', ',', ':', '"', '\\', ' ', '\n', '0', '-', '.', 'e', '1e', 'true', 'nul', '\\u00', '\u0001', '\ufeff');

const edited = fc.tuple(fc.json({ maxDepth: 3 }), fc.nat(), fc.nat(3), fc.array(piece, { maxLength: 3 })).map(([text, at, remove, pieces]) => {
  const start = at % (text.length + 1);
  return text.slice(0, start) + pieces.join('') + text.slice(start + remove);
});

const documents = fc.oneof(fc.json({ maxDepth: 4 }), edited);

function builtIn(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    // Only the viewer accepts a leading byte-order mark; it is not part of the value.
    return { ok: true, value: JSON.parse(text.replace(/^\ufeff/, '')) };
  } catch {
    return { ok: false };
  }
}

describe('the JSON parser', () => {
  test('accepts exactly the texts JSON.parse accepts', () => {
    checkProperty(
      fc.property(documents, (text) => {
        expect(parseJson(text).ok).toBe(builtIn(text).ok);
      }),
      2000,
    );
  });
});

describe('Format and Minify', () => {
  test('change no value, and Minify gives the same text from any layout', () => {
    checkProperty(
      fc.property(fc.json({ maxDepth: 4 }), fc.constantFrom<JsonIndent | null>(2, 4, 'tab', null), (text, indent) => {
        const written = writeJson(indexOf(text), indent);
        expect(builtIn(written)).toEqual(builtIn(text));
        expect(writeJson(indexOf(written), null)).toBe(writeJson(indexOf(text), null));
      }),
      1000,
    );
  });
});
