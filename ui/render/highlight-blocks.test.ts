import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COLOUR_BUDGET_MS } from './colour-scheduler';
import { fakeColouring, type FakeColouring } from './fake-colour-worker';
import {
  applyCachedHighlights,
  HIGHLIGHT_LIMIT,
  highlightCodeBlocks,
  keepHighlightsOf,
  setHighlightEnvironmentForTesting,
  type HighlightEnvironment,
} from './highlight-blocks';

function codeBlock(language: string, text: string): string {
  const escaped = text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  const codeClass = language === '' ? '' : ` class="language-${language}"`;
  return `<div class="code-block"><pre><code${codeClass}>${escaped}</code></pre></div>`;
}

function article(...blocks: string[]): HTMLElement {
  const element = document.createElement('article');
  element.innerHTML = blocks.join('');
  document.body.append(element);
  return element;
}

/** The markup as the page serialises it, so quoting differences do not matter. */
function serialised(html: string): string {
  const holder = document.createElement('code');
  holder.innerHTML = html;
  return holder.innerHTML;
}

function codes(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>('pre > code')];
}

describe('highlighting code blocks', () => {
  let harness: FakeColouring;
  beforeEach(() => {
    harness = fakeColouring();
    setHighlightEnvironmentForTesting(harness.env);
  });
  afterEach(() => {
    setHighlightEnvironmentForTesting(null);
    document.body.replaceChildren();
  });

  it.each([
    ['JS', 'javascript'],
    ['console', 'bash'],
    ['sh', 'bash'],
    ['zsh', 'bash'],
    ['toml', 'ini'],
    ['jsonc', 'json'],
    ['json5', 'json'],
    ['vue', 'xml'],
    ['svelte', 'xml'],
    ['c++', 'cpp'],
    ['golang', 'go'],
    ['pluto', 'lua'],
    ['ps1', 'powershell'],
    ['tsx', 'typescript'],
    ['yml', 'yaml'],
  ])('colours %s blocks with the %s definition', async (word, language) => {
    const { highlightCode } = await import('./highlighter');
    const text = '$ echo "$HOME" # note\nlet x = 1; // <tag attr="v">\n[section]\nkey = 42';
    const root = article(codeBlock(word, text));
    await highlightCodeBlocks(root);
    const [code] = codes(root);
    expect(code.dataset.hl).toBe('1');
    expect(code.classList.contains('hljs')).toBe(true);
    expect(code.classList.contains(`language-${word}`)).toBe(true);
    expect(code.innerHTML).toBe(serialised(highlightCode(text, language)));
    expect(code.textContent).toBe(text);
  });

  it('colours console as bash, not as a terminal transcript', async () => {
    const { highlightCode } = await import('./highlighter');
    const transcript = '$ ls -la\ntotal 0';
    expect(highlightCode(transcript, 'console')).toBe(highlightCode(transcript, 'bash'));
    expect(highlightCode(transcript, 'console')).not.toBe(highlightCode(transcript, 'shell'));
  });

  it('knows exactly the listed languages and their aliases', async () => {
    const { knowsLanguage } = await import('./highlighter');
    const listed = [
      'bash',
      'sh',
      'zsh',
      'console',
      'c',
      'h',
      'cpp',
      'cc',
      'c++',
      'h++',
      'hpp',
      'hh',
      'hxx',
      'cxx',
      'csharp',
      'cs',
      'c#',
      'css',
      'dart',
      'diff',
      'patch',
      'dockerfile',
      'docker',
      'go',
      'golang',
      'graphql',
      'gql',
      'ini',
      'toml',
      'java',
      'jsp',
      'javascript',
      'js',
      'jsx',
      'mjs',
      'cjs',
      'json',
      'jsonc',
      'json5',
      'kotlin',
      'kt',
      'kts',
      'ktm',
      'ktx',
      'lua',
      'pluto',
      'makefile',
      'mk',
      'mak',
      'make',
      'markdown',
      'md',
      'mkdown',
      'mkd',
      'php',
      'plaintext',
      'text',
      'txt',
      'powershell',
      'pwsh',
      'ps',
      'ps1',
      'properties',
      'python',
      'py',
      'gyp',
      'ipython',
      'r',
      'ruby',
      'rb',
      'gemspec',
      'podspec',
      'thor',
      'irb',
      'rust',
      'rs',
      'scss',
      'shell',
      'shellsession',
      'sql',
      'swift',
      'typescript',
      'ts',
      'tsx',
      'mts',
      'cts',
      'xml',
      'html',
      'xhtml',
      'rss',
      'atom',
      'xjb',
      'xsd',
      'xsl',
      'plist',
      'wsf',
      'svg',
      'vue',
      'svelte',
      'yaml',
      'yml',
    ];
    expect(listed.filter((word) => !knowsLanguage(word))).toEqual([]);
    expect(['brainfuck', 'haskell', 'perl', 'scala', 'mermaid', 'latex'].filter(knowsLanguage)).toEqual([]);
  });

  it('leaves unknown, unnamed and over-long blocks plain but marks the named ones finished', async () => {
    const long = 'x'.repeat(HIGHLIGHT_LIMIT + 1);
    const root = article(codeBlock('brainfuck', '+++.'), codeBlock('python', long), codeBlock('', 'plain'));
    await highlightCodeBlocks(root);
    const [unknown, tooLong, unnamed] = codes(root);
    expect([unknown.dataset.hl, tooLong.dataset.hl, unnamed.dataset.hl]).toEqual(['1', '1', undefined]);
    expect(root.querySelectorAll('.hljs, span')).toHaveLength(0);
    expect(tooLong.textContent).toBe(long);
    expect(harness.coloured.length).toBe(0);
  });

  it('colours a block of exactly the limit', async () => {
    const root = article(codeBlock('python', 'x'.repeat(HIGHLIGHT_LIMIT)));
    await highlightCodeBlocks(root);
    expect(codes(root)[0].classList.contains('hljs')).toBe(true);
  });

  it('forgets the colouring only closed documents showed, and keeps what an open one showed too', async () => {
    const closedOnly = codeBlock('ts', 'const closed = 1;');
    const shared = codeBlock('ts', 'const shared = 2;');
    await highlightCodeBlocks(article(closedOnly, shared), 'doc-1');
    expect(applyCachedHighlights(article(shared), 'doc-2')).toBe(false);
    keepHighlightsOf(new Set(['doc-2']));
    const again = article(closedOnly, shared);
    expect(applyCachedHighlights(again, 'doc-2')).toBe(true);
    expect(codes(again).map((code) => code.classList.contains('hljs'))).toEqual([false, true]);
  });

  it('colours a re-rendered document from the cache at once, without the highlighter', async () => {
    const blocks = Array.from({ length: 30 }, (_, i) => codeBlock('ts', `const value${i} = ${i};`));
    await highlightCodeBlocks(article(...blocks));
    expect(harness.coloured.length).toBe(30);

    const again = article(...blocks);
    expect(applyCachedHighlights(again)).toBe(false);
    expect(again.querySelectorAll('code.hljs[data-hl="1"]')).toHaveLength(30);

    const edited = blocks.slice();
    edited[7] = codeBlock('ts', 'const edited = true;');
    const third = article(...edited);
    expect(applyCachedHighlights(third)).toBe(true);
    await highlightCodeBlocks(third);
    expect(harness.coloured.length).toBe(31);
    expect(third.querySelectorAll('code.hljs')).toHaveLength(30);
  });

  it('the 401st distinct block evicts the first one ever stored, even after it was used', async () => {
    const first = codeBlock('js', 'first()');
    await highlightCodeBlocks(article(first));
    const others = Array.from({ length: 399 }, (_, i) => codeBlock('js', `n(${i})`));
    await highlightCodeBlocks(article(...others));
    expect(applyCachedHighlights(article(first))).toBe(false);
    await highlightCodeBlocks(article(codeBlock('js', 'the401st()')));
    expect(applyCachedHighlights(article(first))).toBe(true);
    expect(applyCachedHighlights(article(others[0]))).toBe(false);
  });

  it('keys the cache by the lower-cased language word', async () => {
    await highlightCodeBlocks(article(codeBlock('JS', 'a()')));
    expect(applyCachedHighlights(article(codeBlock('js', 'a()')))).toBe(false);
    expect(applyCachedHighlights(article(codeBlock('javascript', 'a()')))).toBe(true);
  });

  it('drops blocks that left the page before their turn came', async () => {
    const root = article(...Array.from({ length: 25 }, (_, i) => codeBlock('js', `h(${i})`)));
    const firstColoured = new MutationObserver(() => root.replaceChildren());
    firstColoured.observe(root, { subtree: true, childList: true });
    await highlightCodeBlocks(root);
    firstColoured.disconnect();
    // The block sent along with the first answer is coloured still; the others are never sent.
    expect(harness.requested).toEqual(['h(0)', 'h(1)']);
  });

  it('a pass over blocks still on their way waits for the same answers', async () => {
    const blocks = Array.from({ length: 5 }, (_, i) => codeBlock('js', `k(${i})`));
    const root = article(...blocks);
    await Promise.all([highlightCodeBlocks(root), highlightCodeBlocks(root)]);
    expect(harness.coloured.length).toBe(5);
    expect(root.querySelectorAll('code.hljs[data-hl="1"]')).toHaveLength(5);
  });

  it('a failed load leaves blocks plain and unmarked and is retried on the next pass', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const load = harness.env.loadStyles;
    harness.env.loadStyles = () => Promise.reject(new Error('offline'));
    const root = article(codeBlock('js', 'x()'));
    await highlightCodeBlocks(root);
    expect(codes(root)[0].dataset.hl).toBeUndefined();
    harness.env.loadStyles = load;
    await highlightCodeBlocks(root);
    expect(codes(root)[0].classList.contains('hljs')).toBe(true);
    warn.mockRestore();
  });

  it('a worker that cannot start leaves blocks plain and unmarked, and the next pass starts one', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const createWorker = harness.env.createWorker;
    harness.env.createWorker = () => {
      throw new Error('no workers here');
    };
    const root = article(codeBlock('js', 'x()'), codeBlock('py', 'y()'));
    await highlightCodeBlocks(root);
    expect(codes(root).map((code) => code.dataset.hl)).toEqual([undefined, undefined]);
    harness.env.createWorker = createWorker;
    await highlightCodeBlocks(root);
    expect(root.querySelectorAll('code.hljs[data-hl="1"]')).toHaveLength(2);
    warn.mockRestore();
  });

  it('concurrent passes share one load', async () => {
    await Promise.all([highlightCodeBlocks(article(codeBlock('js', 'a'))), highlightCodeBlocks(article(codeBlock('py', 'b')))]);
    expect(harness.styleLoads).toBe(1);
    expect(harness.workers).toHaveLength(1);
  });

  it('highlights malformed code without failing', async () => {
    const root = article(codeBlock('json', '{"a": [1, 2,, }}} "unterminated'));
    await highlightCodeBlocks(root);
    expect(codes(root)[0].classList.contains('hljs')).toBe(true);
  });
});

describe('blocks that take too long to colour', () => {
  const hostileText = (language: string) => `${language} ${'$'.repeat(100)}`;
  const families = ['java', 'ini', 'typescript', 'csharp', 'c', 'cpp'];
  let harness: FakeColouring;
  beforeEach(() => {
    vi.useFakeTimers();
    harness = fakeColouring((text) => text.includes('$'.repeat(100)));
    setHighlightEnvironmentForTesting(harness.env);
  });
  afterEach(() => {
    vi.useRealTimers();
    setHighlightEnvironmentForTesting(null);
    document.body.replaceChildren();
  });

  /** Lets time pass until the pass has settled. */
  async function settle(pass: Promise<void>): Promise<void> {
    let done = false;
    void pass.then(() => (done = true));
    while (!done) await vi.advanceTimersByTimeAsync(50);
  }

  it.each(families)('a %s block over its budget ends plain and its neighbours are coloured', async (language) => {
    const root = article(codeBlock(language, 'int before = 1;'), codeBlock(language, hostileText(language)), codeBlock(language, 'int after = 2;'));
    const pass = highlightCodeBlocks(root);
    await vi.advanceTimersByTimeAsync(COLOUR_BUDGET_MS - 1);
    const [before, hostile, after] = codes(root);
    expect(before.classList.contains('hljs')).toBe(true);
    expect([hostile.dataset.hl, after.dataset.hl]).toEqual([undefined, undefined]);
    await settle(pass);
    expect(hostile.dataset.hl).toBe('1');
    expect(hostile.classList.contains('hljs')).toBe(false);
    expect(hostile.textContent).toBe(hostileText(language));
    expect(after.classList.contains('hljs')).toBe(true);
    expect(harness.workers.map((worker) => worker.terminated)).toEqual([true, false]);
  });

  it('remembers a block that ran over, so later passes finish it plain at once', async () => {
    const blocks = [codeBlock('java', hostileText('java')), codeBlock('java', 'class A {}')];
    await settle(highlightCodeBlocks(article(...blocks)));
    const again = article(...blocks);
    expect(applyCachedHighlights(again)).toBe(false);
    expect(codes(again).map((code) => [code.dataset.hl, code.classList.contains('hljs')])).toEqual([
      ['1', false],
      ['1', true],
    ]);
    // The same text in another language is another block.
    await settle(highlightCodeBlocks(article(codeBlock('ts', hostileText('java')), ...blocks)));
    expect(harness.requested).toEqual([hostileText('java'), 'class A {}', hostileText('java')]);
  });

  it('every hostile block costs at most its budget, and the normal one behind them is coloured', async () => {
    const root = article(...families.map((language) => codeBlock(language, hostileText(language))), codeBlock('cpp', 'int main() {}'));
    const start = Date.now();
    await settle(highlightCodeBlocks(root));
    expect(harness.workers).toHaveLength(families.length + 1);
    expect(root.querySelectorAll('code[data-hl="1"]')).toHaveLength(families.length + 1);
    expect(root.querySelectorAll('code.hljs')).toHaveLength(1);
    expect(Date.now() - start).toBeLessThanOrEqual(families.length * COLOUR_BUDGET_MS + 100);
  });
});
