import { describe, expect, test } from 'vitest';
import { shiftLineMarks, splitBlocks } from './html-blocks';

describe('splitBlocks', () => {
  test.each([
    { html: '', blocks: [] },
    { html: '<p>a</p>\n<p>b</p>\n', blocks: ['<p>a</p>\n', '<p>b</p>\n'] },
    { html: '<ul>\n<li><p>a</p></li>\n</ul>\n<hr>\n<p>b</p>', blocks: ['<ul>\n<li><p>a</p></li>\n</ul>\n', '<hr>\n', '<p>b</p>'] },
    { html: 'loose <b>x</b>', blocks: ['loose ', '<b>x</b>'] },
    { html: '<p title="a > b">x</p><p>y</p>', blocks: ['<p title="a > b">x</p>', '<p>y</p>'] },
    { html: "<p title='</p>'>x</p><p>y</p>", blocks: ["<p title='</p>'>x</p>", '<p>y</p>'] },
    { html: '<div><svg><path d="M0"/></svg></div><p>y</p>', blocks: ['<div><svg><path d="M0"/></svg></div>', '<p>y</p>'] },
    { html: '<style>p > a { } </p></style><p>y</p>', blocks: ['<style>p > a { } </p></style>', '<p>y</p>'] },
    { html: '<p>a &lt; b <br> c</p><!-- <p> --><p>y</p>', blocks: ['<p>a &lt; b <br> c</p><!-- <p> -->', '<p>y</p>'] },
    { html: '<p>1 < 2</p><p>y</p>', blocks: ['<p>1 < 2</p>', '<p>y</p>'] },
  ])('$html', ({ html, blocks }) => {
    expect(splitBlocks(html)).toEqual(blocks);
    expect(splitBlocks(html).join('')).toBe(html);
  });
});

describe('line marks', () => {
  test.each([
    { html: '<p data-line="3">data-line="3"</p>', delta: 2, shifted: '<p data-line="5">data-line="3"</p>' },
    {
      html: '<ul data-line="0">\n<li data-line="0"><input class="task-checkbox" data-task-line="0"> x</li></ul>',
      delta: 10,
      shifted: '<ul data-line="10">\n<li data-line="10"><input class="task-checkbox" data-task-line="10"> x</li></ul>',
    },
    { html: '<div class="x"><span>no marks</span></div>', delta: -4, shifted: '<div class="x"><span>no marks</span></div>' },
    { html: '<p data-line="7">x</p>', delta: 0, shifted: '<p data-line="7">x</p>' },
  ])('$html moved by $delta', ({ html, delta, shifted }) => {
    expect(shiftLineMarks(html, delta)).toBe(shifted);
  });
});
