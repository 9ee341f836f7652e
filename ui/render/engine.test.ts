import { describe, expect, it } from 'vitest';
import { looksLikeMath, renderMarkdown } from './engine';
import { emptyRenderResult } from './render-result';

const plain = { boldAsHeadings: false, math: false };
const bold = { boldAsHeadings: true, math: false };
const render = (text: string) => renderMarkdown(text, plain);

describe('lines', () => {
  it('renders an empty text to the empty result', () => {
    expect(render('')).toEqual(emptyRenderResult());
  });

  it.each([
    ['a', 1],
    ['a\n', 2],
    ['a\nb', 2],
    ['\n\n', 3],
  ])('%j has %i lines', (text, count) => expect(render(text).lineCount).toBe(count));
});

describe('headings', () => {
  it.each([
    ['# Intro\n# Intro\n# Intro', ['h-intro', 'h-intro-1', 'h-intro-2'], ['Intro', 'Intro', 'Intro']],
    ['# !!!', ['h-section'], ['!!!']],
    ['#', ['h-section'], ['(untitled)']],
    ['## A & *B*', ['h-a--b'], ['A & B']],
    ['# Use `code` and ![alt text](x.png)', ['h-use-code-and-alt-text'], ['Use code and alt text']],
    ['> ### Quoted\n\n- #### Listed', ['h-quoted', 'h-listed'], ['Quoted', 'Listed']],
    ['Setext\n===', ['h-setext'], ['Setext']],
  ])('%j', (text, ids, texts) => {
    const { outline } = render(text);
    expect(outline.map((entry) => entry.id)).toEqual(ids);
    expect(outline.map((entry) => entry.text)).toEqual(texts);
  });

  it('sets the id after the line mark and records level and line', () => {
    const result = render('text\n\n## Second');
    expect(result.html).toContain('<h2 data-line="2" id="h-second">Second</h2>');
    expect(result.outline).toEqual([{ id: 'h-second', text: 'Second', level: 2, line: 2, pseudo: false }]);
  });
});

describe('bold lines as headings', () => {
  it.each([
    ['after a level-2 heading', '## Top\n\n**Bold**', true, [2, 3]],
    ['before any heading', '**Bold**', true, [1]],
    ['after a level-6 heading', '###### Deep\n\n**Bold**', true, [6, 6]],
    ['nested bold', '**Bold *and* __more__**', true, [1]],
    ['bold around a link', '**[linked](x.md)**', true, [1]],
    ['option off', '## Top\n\n**Bold**', false, [2]],
    ['inside a list item', '## Top\n\n- **Bold**', true, [2]],
    ['inside a block quote', '## Top\n\n> **Bold**', true, [2]],
    ['inside a footnote', 'Text[^1]\n\n[^1]: **Bold**', true, []],
    ['inside an inline footnote', 'Text^[**Bold**]', true, []],
    ['two bold words joined by text', '**a** and **b**', true, []],
    ['colon outside the bold', '**Term**:', true, []],
    ['broken over two lines', '**one\ntwo**', true, []],
    ['121 characters', `**${'x'.repeat(121)}**`, true, []],
    ['120 characters', `**${'x'.repeat(120)}**`, true, [1]],
  ])('%s', (_name, text, boldAsHeadings, levels) => {
    const result = renderMarkdown(text, { boldAsHeadings, math: false });
    expect(result.outline.map((entry) => entry.level)).toEqual(levels);
  });

  it('marks the paragraph and keeps it a paragraph', () => {
    const result = renderMarkdown('# Top\n\n**Bold line**\n\n**Bold line**', bold);
    expect(result.html).toContain('<p data-line="2" id="h-bold-line" class="pseudo-heading"><strong>Bold line</strong></p>');
    expect(result.outline.slice(1)).toEqual([
      { id: 'h-bold-line', text: 'Bold line', level: 2, line: 2, pseudo: true },
      { id: 'h-bold-line-1', text: 'Bold line', level: 2, line: 4, pseudo: true },
    ]);
  });

  it('does not change the level later bold lines take', () => {
    const result = renderMarkdown('## A\n\n**b**\n\n**c**', bold);
    expect(result.outline.map((entry) => entry.level)).toEqual([2, 3, 3]);
  });
});

describe('task items', () => {
  it('converts ticked and unticked items', () => {
    const result = render('- [x] Done *well*\n- [ ] Open\n- plain');
    expect(result.stats.tasks).toEqual({ done: 1, total: 2 });
    expect(result.html).toBe(
      '<ul data-line="0" class="contains-task-list">\n' +
        '<li data-line="0" class="task-list-item"><input type="checkbox" class="task-checkbox" data-task-line="0" checked aria-label="Done well"> Done <em>well</em></li>\n' +
        '<li data-line="1" class="task-list-item"><input type="checkbox" class="task-checkbox" data-task-line="1" aria-label="Open"> Open</li>\n' +
        '<li data-line="2">plain</li>\n</ul>\n',
    );
    expect(result.needsSanitizer).toBe(false);
  });

  it.each([
    ['capital X', '- [X] done', 1, 1],
    ['tab after the marker', '- [ ]\tdone', 0, 1],
    ['ordered list', '1. [x] done', 1, 1],
    ['nested list', '- [ ] a\n  - [x] b', 1, 2],
    ['bare marker', '- [ ]', 0, 0],
    ['marker not opening the paragraph', '- see [ ] here', 0, 0],
    ['marker in a later paragraph', '- text\n\n  [x] later', 0, 0],
    ['marker without a space', '- [x]done', 0, 0],
    ['marker outside a list', '[x] done', 0, 0],
  ])('%s', (_name, text, done, total) => {
    expect(render(text).stats.tasks).toEqual({ done, total });
  });

  it('labels an item without text "Task" and escapes labels', () => {
    expect(render('- [ ] ![](x.png)').html).toContain('aria-label="Task"');
    expect(render('- [ ] a "quoted" `<b>`').html).toContain('aria-label="a &quot;quoted&quot; &lt;b&gt;"');
  });

  it('marks each list once, the innermost one', () => {
    const html = render('- a\n  - [ ] b\n  - [x] c').html;
    expect(html).toMatch(/^<ul data-line="0">/);
    expect(html).toContain('<ul data-line="1" class="contains-task-list">');
    expect(html.match(/contains-task-list/g)).toHaveLength(1);
  });

  it('does not count the marker as a word', () => {
    expect(render('- [x] two words').stats.words).toBe(2);
  });
});

describe('raw HTML', () => {
  it.each([
    ['inline tag', 'a<br>b'],
    ['block', '<div>x</div>'],
    ['inside a table cell', '| a |\n|---|\n| <b>x</b> |'],
    ['inside a footnote', 'a[^1]\n\n[^1]: <span>x</span>'],
    ['inside an inline footnote', 'a^[<i>x</i>]'],
    ['in a heading', '# a <img src=x onerror=alert(1)>'],
  ])('%s withholds the HTML until the sanitizer is loaded', (_name, text) => {
    const result = render(text);
    expect(result.needsSanitizer).toBe(true);
    expect(result.html).toBe('');
  });

  it.each([
    ['escaped tag', 'a \\<br> b'],
    ['code span', '`<br>`'],
    ['code block', '```\n<script>\n```'],
    ['task boxes only', '- [ ] a\n- [x] b'],
  ])('%s needs no sanitizer', (_name, text) => {
    const result = render(text);
    expect(result.needsSanitizer).toBe(false);
    expect(result.html).not.toBe('');
  });
});

describe('front matter', () => {
  it.each([
    ['dashes', '---\ntitle: x\n---\n# H', 'title: x'],
    ['dots closing', '---\nkey: value\n...', 'key: value'],
    ['comment first', '---\n\n# comment\nkey: 1\n---', '\n# comment\nkey: 1'],
    ['quoted key', '---\n"quoted key": 1\n---', '"quoted key": 1'],
    ['key at end of line', '---\nitems:\n  - a\n---', 'items:\n  - a'],
    ['trailing blanks on the fences', '---  \ntitle: x\n--- \t', 'title: x'],
    ['unicode key', '---\nnäme: x\n---', 'näme: x'],
    ['no closing line', '---\ntitle: x\n', null],
    ['only blank lines', '---\n\n  \n---', null],
    ['not a key', '---\nJust prose here\n---', null],
    ['colon without space', '---\nhttp://x\n---', null],
    ['indented opening', ' ---\ntitle: x\n---', null],
    ['not on line 0', '\n---\ntitle: x\n---', null],
    ['inside a block quote', '> ---\n> title: x\n> ---', null],
  ])('%s', (_name, text, expected) => {
    expect(render(text).frontMatter).toBe(expected);
  });

  it('renders collapsed and escaped, and keeps line numbers of the whole text', () => {
    const result = render('---\ntitle: <b>x</b>\n---\n# After');
    expect(result.html).toBe(
      '<details class="front-matter" data-line="0"><summary>Document properties</summary><pre><code>title: &lt;b&gt;x&lt;/b&gt;</code></pre></details>\n' +
        '<h1 data-line="3" id="h-after">After</h1>\n',
    );
    expect(result.needsSanitizer).toBe(false);
    expect(result.stats.words).toBe(1);
  });

  it('renders a rejected block as ordinary Markdown', () => {
    expect(render('---\nJust prose\n---').html).toBe('<hr data-line="0">\n<h2 data-line="1" id="h-just-prose">Just prose</h2>\n');
  });
});

describe('fenced and indented code', () => {
  it.each([
    ['```Mermaid\ngraph TD\n```', { hasMermaid: true, hasCode: false, diagrams: [0], codeBlocks: [] }],
    ['```math\nx^2\n```', { hasMermaid: false, hasCode: false, diagrams: [], codeBlocks: [] }],
    ['```js\nx\n```\n\n    indented', { hasMermaid: false, hasCode: true, diagrams: [], codeBlocks: [0, 4] }],
    ['    indented only', { hasMermaid: false, hasCode: false, diagrams: [], codeBlocks: [0] }],
    ['```\nplain\n```', { hasMermaid: false, hasCode: true, diagrams: [], codeBlocks: [0] }],
    ['text\n\n~~~ mermaid extra\nx\n~~~\n\n```py\ny\n```', { hasMermaid: true, hasCode: true, diagrams: [2], codeBlocks: [6] }],
  ])('%j', (text, expected) => {
    const result = render(text);
    expect({
      hasMermaid: result.hasMermaid,
      hasCode: result.hasCode,
      diagrams: result.stats.diagrams,
      codeBlocks: result.stats.codeBlocks,
    }).toEqual(expected);
  });

  it.each([
    ['```Mermaid\na<b\n```', '<div class="mermaid-block" data-line="0"><pre class="mermaid-source"><code>a&lt;b\n</code></pre></div>\n'],
    [
      '```TypeScript title="x"\nlet a = "<b>";\n```',
      '<div class="code-block" data-line="0"><div class="code-toolbar"><span class="code-lang">TypeScript</span>' +
        '<button type="button" class="code-copy">Copy</button></div><pre><code class="language-TypeScript">let a = &quot;&lt;b&gt;&quot;;\n</code></pre></div>\n',
    ],
    [
      '```\nx\n```',
      '<div class="code-block" data-line="0"><div class="code-toolbar"><span class="code-lang"></span>' +
        '<button type="button" class="code-copy">Copy</button></div><pre><code>x\n</code></pre></div>\n',
    ],
    [
      '```a\\"b\n```',
      '<div class="code-block" data-line="0"><div class="code-toolbar"><span class="code-lang">a&quot;b</span>' +
        '<button type="button" class="code-copy">Copy</button></div><pre><code class="language-a&quot;b"></code></pre></div>\n',
    ],
    ['    <i>\n', '<pre data-line="0"><code>&lt;i&gt;\n</code></pre>\n'],
  ])('renders %j', (text, html) => expect(render(text).html).toBe(html));

  it('renders a math fence as code of language math while math is off', () => {
    expect(render('```math\nx\n```').html).toContain('<code class="language-math">');
  });
});

describe('links and images', () => {
  it.each([
    ['[web](https://example.com)', '<a href="https://example.com" target="_blank" rel="noopener noreferrer">web</a>'],
    ['[mail](mailto:a@example.com)', '<a href="mailto:a@example.com" target="_blank" rel="noopener noreferrer">mail</a>'],
    ['[doc](other.md)', '<a href="other.md">doc</a>'],
    ['[here](#h-intro)', '<a href="#h-intro">here</a>'],
    ['<https://example.com>', '<a href="https://example.com" target="_blank" rel="noopener noreferrer">https://example.com</a>'],
    ['[bad](javascript:alert(1))', '[bad](javascript:alert(1))'],
    ['![a](https://example.com/a.png)', '<img alt="a" loading="lazy" decoding="async" data-remote-src="https://example.com/a.png">'],
    ['![a](//example.com/a.png)', '<img alt="a" loading="lazy" decoding="async" data-remote-src="//example.com/a.png">'],
    ['![a](pics/a.png "T")', '<img alt="a" title="T" loading="lazy" decoding="async" data-rel-src="pics/a.png">'],
    ['![a](data:image/png;base64,AAAA)', '<img src="data:image/png;base64,AAAA" alt="a" loading="lazy" decoding="async">'],
  ])('%s', (text, html) => expect(render(text).html).toContain(html));

  it('counts links, autolinks and linkified URLs', () => {
    expect(render('[a](x.md) <https://a.example> and https://b.example/ ![i](i.png)').stats.links).toBe(3);
  });

  it('records each line holding images once, in order', () => {
    expect(render('![a](a.png) ![b](b.png)\n\ntext\n\n![c](c.png)\n\n![d](d.png)').stats.images).toEqual([0, 4, 6]);
  });
});

describe('line marks, tables and words', () => {
  it('marks blocks with their start lines and wraps tables', () => {
    const result = render('> quote\n\n---\n\n| a |\n|---|\n| 1 |\n\n1. one');
    expect(result.html).toContain('<blockquote data-line="0">\n<p data-line="0">quote</p>');
    expect(result.html).toContain('<hr data-line="2">');
    expect(result.html).toContain('<div class="table-wrap"><table data-line="4">');
    expect(result.html).toContain('</table>\n</div>\n');
    expect(result.html).toContain('<ol data-line="8">\n<li data-line="8">one</li>');
    expect(result.stats.tables).toEqual([4]);
  });

  it.each([
    ['Hello, world!', 1 + 1],
    ["don't stop-me now_please", 3],
    ['naïve café 42 x2', 4],
    ['`inline code` counts', 3],
    ['```\nfenced code does not\n```', 0],
    ['![alt text](a.png) seen', 1],
    ['[link text](x.md)', 2],
    ['— … !!', 0],
  ])('%j has %i words', (text, words) => expect(render(text).stats.words).toBe(words));
});

describe('math', () => {
  it.each([
    ['It costs $5 and $10.', false],
    ['Prices: $3.50 or $ 4', false],
    ['Let $x$ be given.', true],
    ['$$\nx\n$$', true],
    ['a $$ b', true],
    ['```math\nx\n```', true],
    ['escaped \\$x$', false],
    ['$x $', false],
    ['US$x$', false],
    ['$x$y', false],
    ['plain text', false],
  ])('looksLikeMath(%j) = %s', (text, expected) => expect(looksLikeMath(text)).toBe(expected));

  it.each([
    [{ boldAsHeadings: false, math: true }, 'Let $x$ be.', true],
    [{ boldAsHeadings: false, math: false }, 'Let $x$ be.', false],
    [{ boldAsHeadings: false, math: true }, 'No math.', false],
  ])('needsMath with %j for %j is %s', (options, text, expected) => {
    expect(renderMarkdown(text, options).needsMath).toBe(expected);
  });
});
