import { describe, expect, it } from 'vitest';
import { renderMarkdown } from '../engine';
import { printMarks } from './print-marks';

function marksOf(markdown: string) {
  const root = document.createElement('main');
  root.innerHTML = renderMarkdown(markdown, { boldAsHeadings: false, math: false }).html;
  return printMarks(root);
}

describe('the marks a printed PDF is finished with', () => {
  it('are the headings, the links and the places the links lead to, in the order of the document', () => {
    const markdown = [
      '# Field   guide',
      '',
      'Calls first[^calls], then [the shore](#shore), [the site](https://example.org/birds) and [a file](notes.md).',
      '',
      '## Shore',
      '',
      '### Owls *at night*',
      '',
      '[^calls]: Heard at dawn, before the first light reaches the marsh and the reeds.',
      '',
    ].join('\n');
    expect(marksOf(markdown)).toEqual([
      { text: 'Field guide', level: 1, id: 'h-field-guide' },
      { text: '[1]', id: 'fnref1', href: '#fn1' },
      { text: 'the shore', href: '#h-shore' },
      { text: 'the site', href: 'https://example.org/birds' },
      { text: 'Shore', level: 2, id: 'h-shore' },
      { text: 'Owls at night', level: 3, id: 'h-owls-at-night' },
      // A note by its first words, without its way back, which is a mark of its own.
      { text: 'Heard at dawn, before the first light', id: 'fn1' },
      { text: '↩', href: '#fnref1' },
    ]);
  });

  it('give a heading with math the text the page draws, not the formula behind it', () => {
    const root = document.createElement('main');
    root.innerHTML =
      '<h2 id="h-area">Area <span class="katex"><span class="katex-mathml"><math><annotation>\\pi r^2</annotation></math></span>' +
      '<span class="katex-html" aria-hidden="true">πr<sup>2</sup></span></span></h2>';
    expect(printMarks(root)).toEqual([{ text: 'Area πr2', level: 2, id: 'h-area' }]);
  });

  it.each([
    ['a link to a section that does not exist', '# One\n\nSee [nowhere](#nowhere).\n', [{ text: 'One', level: 1, id: 'h-one' }]],
    ['a link without text', '# One\n\n[](https://example.org/)\n', [{ text: 'One', level: 1, id: 'h-one' }]],
    [
      'a section named as its heading is written',
      '# Two words\n\n[back](#Two%20words)\n',
      [
        { text: 'Two words', level: 1, id: 'h-two-words' },
        { text: 'back', href: '#h-two-words' },
      ],
    ],
  ])('leave out what cannot be linked: %s', (_case, markdown, expected) => {
    expect(marksOf(markdown)).toEqual(expected);
  });
});
