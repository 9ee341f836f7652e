import fc from 'fast-check';
import markdownIt from 'markdown-it';
import footnote from 'markdown-it-footnote';
import { describe, expect, test } from 'vitest';
import { checkProperty } from '../platform/property-check';
import { BLOCK_KINDS, LIST_PART_CHARS, tablePieces } from './block-table';
import { convertMarkdown } from './converter';
import { renderBlocks } from './token-blocks';

const plain = { boldAsHeadings: false, math: false };
const stock = markdownIt({ html: true, linkify: true }).use(footnote);

const pieces = fc.constantFrom(
  '# Heading',
  'Para *em* and `code`',
  '- a\n- b\n\n  loose',
  '1. one\n2. two',
  '> quote\n> more',
  '```js\nx\n```',
  '    indented',
  '<div align="center">',
  '</div>',
  '<!-- note -->',
  '| a | b |\n|---|---|\n| 1 | 2 |',
  '---',
  'Text[^1]',
  '[^1]: A note.',
  '[ref]: https://example.org',
  'See [ref].',
  '- [ ] task',
  'Setext\n===',
  '',
  'lazy\ncontinuation',
);
const documents = fc.array(pieces, { maxLength: 12 }).chain((parts) => fc.constantFrom('\n', '\n\n').map((join) => parts.join(join)));

describe('the render cut at its top-level tokens', () => {
  test('joined, the blocks are the whole render, each starting where a top-level token does', () => {
    checkProperty(
      fc.property(documents, (text) => {
        const env = {};
        const { html, blocks } = renderBlocks(stock, stock.parse(text, env), env);
        expect(html).toBe(stock.render(text, {}));
        expect(tablePieces(html, blocks).join('')).toBe(html);
        for (const piece of tablePieces(html, blocks)) expect(piece.startsWith('<')).toBe(true);
      }),
      300,
    );
  });

  test('every line mark offset points at a mark value, and every block has its first line', () => {
    checkProperty(
      fc.property(documents, (text) => {
        const { html, blocks } = convertMarkdown(text, plain);
        if (!blocks) {
          expect(html).toBe('');
          return;
        }
        expect(blocks.marks.length).toBe(html.split(/data-(?:task-)?line="/).length - 1);
        for (const at of blocks.marks) expect(html.slice(at - 2, at + 1)).toMatch(/^="\d$/);
        const footnotes = blocks.kinds.length > 0 && html.includes('footnotes-sep') ? 1 : 0;
        expect(blocks.lines.slice(0, blocks.lines.length - footnotes).every((line) => line >= 0)).toBe(true);
      }),
      300,
    );
  });

  test('kinds, lines, shapes and ids come from the tokens', () => {
    const text = ['# Title', '', '```', 'a', 'b', '```', '', '| a |', '|---|', '| 1 |', '', '- x', '- y', '', '***', '', 'Words here.'].join('\n');
    const { blocks } = convertMarkdown(text, plain);
    expect(blocks?.kinds.map((kind) => BLOCK_KINDS[kind])).toEqual(['heading', 'code', 'table', 'list', 'rule', 'text']);
    expect(blocks?.lines).toEqual([0, 2, 7, 11, 14, 16]);
    expect(blocks?.rows.slice(1, 4)).toEqual([3, 2, 2]);
    expect(blocks?.ids).toEqual(['h-title']);
  });

  test.each([
    ['an element opened and closed around Markdown', '<div align="center">\n\n# Title\n\n</div>\n\nAfter.', 2],
    ['an element never closed', 'Before.\n\n<div>\n\nInside.\n\nStill.', 2],
    ['balanced HTML blocks', '<p>one</p>\n\n<p>two</p>', 2],
  ])('raw HTML: %s keeps what it leaves open in its block', (_name, text, count) => {
    const { blocks } = convertMarkdown(text, plain);
    expect(blocks?.starts).toHaveLength(count);
  });

  test.each([
    ['a list shorter than a part', Array.from({ length: 100 }, (_, i) => `- item ${i}`).join('\n')],
    ['one long item', `- ${'word '.repeat(LIST_PART_CHARS)}`],
    ['a long paragraph', 'word '.repeat(LIST_PART_CHARS)],
  ])('not cut: %s', (_name, text) => {
    expect(convertMarkdown(text, plain).blocks?.lists).toEqual([]);
  });

  test.each([
    [
      'an ordered list starting at 3',
      Array.from({ length: 2_000 }, (_, i) => `${i + 3}. item ${i}: ${'word '.repeat(10)}`).join('\n'),
      /^<ol start="\d+" data-list-part="(middle|last)">\n$/,
    ],
    [
      'the footnotes',
      `${Array.from({ length: 800 }, (_, i) => `Note[^${i}].`).join('\n\n')}\n\n${Array.from({ length: 800 }, (_, i) => `[^${i}]: ${'word '.repeat(10)}`).join('\n')}`,
      /^<section class="footnotes" data-list-part="(middle|last)">\n<ol class="footnotes-list" start="\d+" data-list-part="\1">\n$/,
    ],
  ])('a long list is cut between its items: %s', (_name, text, later) => {
    const { html, blocks } = convertMarkdown(text, plain);
    const [cut] = blocks?.lists ?? [];
    expect(cut.cuts.length).toBeGreaterThan(2);
    expect(cut.openings[0]).toMatch(/data-list-part="first"/);
    for (const opening of cut.openings.slice(1)) expect(opening).toMatch(later);
    for (const at of cut.cuts) expect(html.startsWith('<li', at)).toBe(true);
    expect(cut.cutLines.every((line, index) => index === 0 || line > cut.cutLines[index - 1])).toBe(true);
  });
});
