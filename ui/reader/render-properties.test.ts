import fc from 'fast-check';
import { beforeAll, describe, expect, test } from 'vitest';
import { checkProperty } from '../platform/property-check';
import { ArticleBlocks, type Placement } from './article-blocks';
import { convertFirstPart, convertMarkdown } from '../render/converter';
import { firstPartEnd } from '../render/first-part';
import { renderMarkdown } from '../render/engine';
import { loadMath } from '../render/math-loader';
import { loadSanitizer } from '../render/sanitizer';

const fixtures = import.meta.glob<string>('../render/fixtures/**/*.md', { query: '?raw', import: 'default', eager: true });

/** One or two of the real documents the render tests use, one after another. */
const realText = fc.array(fc.constantFrom(...Object.values(fixtures)), { minLength: 1, maxLength: 2 }).map((texts) => texts.join('\n'));

/** Pieces of Markdown that open, close or break the constructs around them. */
const piece = fc.constantFrom(
  ...['\n', '\n\n', '# ', '- ', '1. ', '> ', '* ', '**', '_', '`', '```\n', '~~~\n', '| a | b |\n|---|---|\n', '[^1]', '[^1]: n\n'],
  ...['[x]', '[x]: /u\n', '](/v)', '$$', '$', '<div>', '</div>', '<!--', '-->', '---\n', '    ', 'word', 'é', '\t', '&amp;', '\\'],
);

interface Edit {
  at: number;
  remove: number;
  insert: string;
}

const edit = fc.record({ at: fc.nat(), remove: fc.nat(24), insert: fc.array(piece, { maxLength: 4 }).map((pieces) => pieces.join('')) });

function applyEdit(text: string, { at, remove, insert }: Edit): string {
  const start = at % (text.length + 1);
  return text.slice(0, start) + insert + text.slice(start + remove);
}

const options = fc.record({ boldAsHeadings: fc.boolean(), math: fc.boolean() });

beforeAll(() => Promise.all([loadSanitizer(), loadMath()]));

describe('edits shown through the block diff', () => {
  /** A render placed `steps` slices at a time of `chars` characters; null places all of it. */
  function place(placement: Placement, chars: number, steps: number | null): void {
    for (let step = 0; (steps === null || step < steps) && placement.step(chars); step++);
  }

  // Elements of a document without a window load nothing: jsdom would fetch images.
  const inert = document.implementation.createHTMLDocument('');

  function serialized(html: string): string {
    const element = inert.createElement('article');
    element.innerHTML = html;
    return element.innerHTML;
  }

  test('leave the same article as a full render, also when a render arrives before the last was placed', () => {
    checkProperty(
      fc.property(
        realText,
        fc.array(fc.record({ edit, steps: fc.nat(3) }), { minLength: 1, maxLength: 4 }),
        options,
        fc.integer({ min: 1, max: 2000 }),
        (original, edits, renderOptions, chars) => {
          const root = inert.createElement('article');
          const blocks = new ArticleBlocks(root);
          let text = original;
          let shown = renderMarkdown(text, renderOptions);
          place(blocks.replace(shown.html), chars, null);
          edits.forEach(({ edit, steps }, index) => {
            text = applyEdit(text, edit);
            const next = renderMarkdown(text, renderOptions);
            place(blocks.update(next.html, next.lineCount - shown.lineCount), chars, index === edits.length - 1 ? null : steps);
            shown = next;
          });
          expect(root.innerHTML).toBe(serialized(shown.html));
        },
      ),
      15,
    );
  }, 120_000);
});

describe('a first part of an edited real document', () => {
  test('converts to a prefix of the whole', () => {
    checkProperty(
      fc.property(realText, fc.array(edit, { maxLength: 6 }), options, fc.nat(600), (original, edits, renderOptions, min) => {
        const text = edits.reduce(applyEdit, original);
        const end = firstPartEnd(text, min, 100_000);
        if (end === null) return;
        const whole = convertMarkdown(text, renderOptions).html;
        expect(whole.startsWith(convertFirstPart(text, end, renderOptions).html)).toBe(true);
      }),
      150,
    );
  });
});
