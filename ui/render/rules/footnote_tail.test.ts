import markdownIt, { type Token } from 'markdown-it';
import footnote from 'markdown-it-footnote';
import { expect, it } from 'vitest';
import { install } from './footnote_tail';

function shape(tokens: Token[]): unknown[] {
  return tokens.map((token) => ({
    type: token.type,
    tag: token.tag,
    nesting: token.nesting,
    level: token.level,
    map: token.map,
    meta: token.meta,
    content: token.content,
    block: token.block,
    children: token.children ? shape(token.children) : null,
  }));
}

const stock = markdownIt().use(footnote);
const ours = markdownIt().use(footnote);
install(ours);

it.each([
  ['no footnotes', 'plain *text*'],
  ['one reference', 'a[^1]\n\n[^1]: note'],
  ['repeated references', 'a[^x] b[^x] c[^y]\n\n[^x]: first\n[^y]: second'],
  ['inline footnote', 'a^[inline *em*] b'],
  ['multi-paragraph definition', 'a[^1]\n\n[^1]: one\n\n    two\n\n    - list'],
  ['definition ending in a list', 'a[^1]\n\n[^1]: - item'],
  ['unused definition', 'a\n\n[^1]: unused'],
  ['definition in a block quote', '> a[^q]\n>\n> [^q]: quoted'],
  ['definition before use', '[^1]: early\n\nlate[^1]'],
  ['empty definition', 'a[^1]\n\n[^1]:'],
])('builds the same tokens and HTML as the stock rule: %s', (_name, text) => {
  expect(shape(ours.parse(text, {}))).toEqual(shape(stock.parse(text, {})));
  expect(ours.render(text, {})).toBe(stock.render(text, {}));
});

it('fails loudly when the plugin is missing or renamed its rule', () => {
  expect(() => install(markdownIt())).toThrow();
});
