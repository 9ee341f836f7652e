import { beforeAll, describe, expect, test } from 'vitest';
import { tablePieces } from '../render/block-table';
import { loadSanitizer, renderMarkdown } from '../render/engine';
import { htmlText } from './html-text';

function parsedText(html: string): string {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content.textContent ?? '';
}

beforeAll(() => loadSanitizer());

describe('the text of HTML without parsing it', () => {
  test.each([
    ['a paragraph with inline markup', '<p data-line="3">Some <strong>bold</strong> and <code>a &lt; b</code>.</p>\n'],
    ['quoted attributes holding ">"', '<p title="a > b" data-x=\'c>d\'>text</p>'],
    ['references the converter and the sanitizer write', '<p>&amp; &quot;q&quot; &lt;tag&gt; it&#39;s &#x27;s&#x27; a&nbsp;b &#169;</p>'],
    ['a table', '<table>\n<thead>\n<tr>\n<th>A</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td style="text-align:right">1</td>\n</tr>\n</tbody>\n</table>\n'],
    ['void elements', '<p>a<br>b<br/>c<img alt="x" src="y.png">d<input type="checkbox" checked>e</p>'],
    ['a block with text after it', '<hr>\nstray text\n'],
  ])('%s: as the parser reads it', (_name, html) => {
    expect(htmlText(html)).toBe(parsedText(html));
  });

  test.each([
    ['a comment', '<p>a<!-- hidden -->b</p>'],
    ['raw text', '<div><textarea><b>kept</b></textarea></div>'],
    ['a script', '<div><script>let a = "<p>";</script></div>'],
    ['a template', '<div><template><p>not in the tree</p></template></div>'],
    ['the line break that opens a pre', '<pre>\nfirst line</pre>'],
    ['text the parser moves out of a table', '<table><tr><td>1</td>moved</tr></table>'],
    ['an element the parser moves out of a table', '<table><p>moved</p><tr><td>1</td></tr></table>'],
    ['a reference it does not know', '<p>&hellip; and &eacute;</p>'],
    ['a number the parser maps elsewhere', '<p>&#128; &#0;</p>'],
    ['a bare ampersand', '<p>fish & chips</p>'],
    ['a lone "<"', '<p>1 < 2</p>'],
  ])('%s: left to the parser', (_name, html) => {
    expect(htmlText(html)).toBeNull();
  });

  test('every block of a rendered document reads as the parser reads it', () => {
    const text = [
      '# Title with `code` & <em>html</em>',
      '',
      'A paragraph with a [link](a.md "title > x"), an autolink <https://example.org/?a=1&b=2>, a note[^1] and **bold**.',
      '',
      '- [x] done',
      '- [ ] open with *emphasis*',
      '',
      '| Name | Value |',
      '|------|------:|',
      '| "quoted" | 1 < 2 |',
      '',
      '```ts',
      'const a = b && c <= d;',
      '```',
      '',
      '> A quote with &copy; and &#x1F600;',
      '',
      '<details><summary>More</summary>Raw HTML with &hellip;</details>',
      '',
      '[^1]: The note.',
    ].join('\n');
    const rendered = renderMarkdown(text, { boldAsHeadings: false, math: false });
    const blocks = rendered.blocks ? tablePieces(rendered.html, rendered.blocks) : [];
    expect(blocks.length).toBeGreaterThan(6);
    for (const block of blocks) {
      const fast = htmlText(block);
      if (fast !== null) expect(fast).toBe(parsedText(block));
    }
    expect(blocks.filter((block) => htmlText(block) !== null).length).toBeGreaterThanOrEqual(blocks.length - 1);
  });
});
