import { expect, it } from 'vitest';
import { renderMarkdown } from '../engine';

const render = (text: string) => renderMarkdown(text, { boldAsHeadings: false, math: false });

it.each([
  ['a short code', 'Shipped :tada:', '<p data-line="0">Shipped <span class="emoji" data-short-code=":tada:">🎉</span></p>'],
  [
    'two codes',
    ':rocket::sparkles:',
    '<p data-line="0"><span class="emoji" data-short-code=":rocket:">🚀</span><span class="emoji" data-short-code=":sparkles:">✨</span></p>',
  ],
  ['a code with a plus', ':+1:', '<span class="emoji" data-short-code=":+1:">👍</span>'],
  ['an unknown code', ':not_an_emoji:', '<p data-line="0">:not_an_emoji:</p>'],
  ['emoticons', 'see 8) :) :p <3', '<p data-line="0">see 8) :) :p &lt;3</p>'],
  ['inside code', '`:tada:`', '<code>:tada:</code>'],
  ['inside a fence', '```\n:tada:\n```', '<code>:tada:\n</code>'],
  ['inside a link text', '[:tada:](x.md)', '<a href="x.md"><span class="emoji" data-short-code=":tada:">🎉</span></a>'],
  ['in an alert', '> [!TIP]\n> :bulb: idea', '<p data-line="0"><span class="emoji" data-short-code=":bulb:">💡</span> idea</p>'],
])('%s', (_, text, html) => {
  expect(render(text).html).toContain(html);
});

it('shows the emoji in the outline and keeps the short code in the anchor', () => {
  const { outline } = render('## Release :tada:');
  expect(outline).toMatchObject([{ id: 'h-release-tada', text: 'Release 🎉' }]);
});
