import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyCachedHighlights,
  HIGHLIGHT_LIMIT,
  highlightCodeBlocks,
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

/** The real highlighter behind a counting loader, with yields that are counted instead of timed. */
function countingEnvironment() {
  const counts = { loads: 0, yields: 0, highlighted: 0 };
  let clock = 0;
  const env: HighlightEnvironment = {
    load: async () => {
      counts.loads += 1;
      const real = await import('./highlighter');
      return {
        ...real,
        highlightCode: (text: string, language: string) => {
          counts.highlighted += 1;
          return real.highlightCode(text, language);
        },
      };
    },
    yieldToPage: async () => {
      counts.yields += 1;
    },
    now: () => clock,
  };
  return { env, counts, advance: (ms: number) => (clock += ms) };
}

describe('highlighting code blocks', () => {
  let harness: ReturnType<typeof countingEnvironment>;
  beforeEach(() => {
    harness = countingEnvironment();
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
      'bash', 'sh', 'zsh', 'console', 'c', 'h', 'cpp', 'cc', 'c++', 'h++', 'hpp', 'hh', 'hxx', 'cxx',
      'csharp', 'cs', 'c#', 'css', 'dart', 'diff', 'patch', 'dockerfile', 'docker', 'go', 'golang',
      'graphql', 'gql', 'ini', 'toml', 'java', 'jsp', 'javascript', 'js', 'jsx', 'mjs', 'cjs', 'json',
      'jsonc', 'json5', 'kotlin', 'kt', 'kts', 'ktm', 'ktx', 'lua', 'pluto', 'makefile', 'mk', 'mak',
      'make', 'markdown', 'md', 'mkdown', 'mkd', 'php', 'plaintext', 'text', 'txt', 'powershell', 'pwsh',
      'ps', 'ps1', 'properties', 'python', 'py', 'gyp', 'ipython', 'r', 'ruby', 'rb', 'gemspec',
      'podspec', 'thor', 'irb', 'rust', 'rs', 'scss', 'shell', 'shellsession', 'sql', 'swift',
      'typescript', 'ts', 'tsx', 'mts', 'cts', 'xml', 'html', 'xhtml', 'rss', 'atom', 'xjb', 'xsd',
      'xsl', 'plist', 'wsf', 'svg', 'vue', 'svelte', 'yaml', 'yml',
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
    expect(harness.counts.highlighted).toBe(0);
  });

  it('colours a block of exactly the limit', async () => {
    const root = article(codeBlock('python', 'x'.repeat(HIGHLIGHT_LIMIT)));
    await highlightCodeBlocks(root);
    expect(codes(root)[0].classList.contains('hljs')).toBe(true);
  });

  it('colours a re-rendered document from the cache at once, without the highlighter', async () => {
    const blocks = Array.from({ length: 30 }, (_, i) => codeBlock('ts', `const value${i} = ${i};`));
    await highlightCodeBlocks(article(...blocks));
    expect(harness.counts.highlighted).toBe(30);

    const again = article(...blocks);
    expect(applyCachedHighlights(again)).toBe(false);
    expect(again.querySelectorAll('code.hljs[data-hl="1"]')).toHaveLength(30);

    const edited = blocks.slice();
    edited[7] = codeBlock('ts', 'const edited = true;');
    const third = article(...edited);
    expect(applyCachedHighlights(third)).toBe(true);
    await highlightCodeBlocks(third);
    expect(harness.counts.highlighted).toBe(31);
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

  it('yields to the page after every 20 coloured blocks', async () => {
    const blocks = Array.from({ length: 45 }, (_, i) => codeBlock('js', `f(${i})`));
    await highlightCodeBlocks(article(...blocks, codeBlock('brainfuck', '.')));
    expect(harness.counts.yields).toBe(2);
  });

  it('yields sooner when blocks are slow to colour', async () => {
    const root = article(...Array.from({ length: 3 }, (_, i) => codeBlock('js', `g(${i})`)));
    harness.env.now = () => harness.advance(15);
    await highlightCodeBlocks(root);
    expect(harness.counts.yields).toBe(3);
  });

  it('skips blocks that left the page while it yielded', async () => {
    const root = article(...Array.from({ length: 25 }, (_, i) => codeBlock('js', `h(${i})`)));
    harness.env.yieldToPage = async () => {
      root.replaceChildren();
    };
    await highlightCodeBlocks(root);
    expect(harness.counts.highlighted).toBe(20);
  });

  it('a failed load leaves blocks plain and unmarked and is retried on the next pass', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const load = harness.env.load;
    harness.env.load = () => Promise.reject(new Error('offline'));
    const root = article(codeBlock('js', 'x()'));
    await highlightCodeBlocks(root);
    expect(codes(root)[0].dataset.hl).toBeUndefined();
    harness.env.load = load;
    await highlightCodeBlocks(root);
    expect(codes(root)[0].classList.contains('hljs')).toBe(true);
    warn.mockRestore();
  });

  it('concurrent passes share one load', async () => {
    await Promise.all([highlightCodeBlocks(article(codeBlock('js', 'a'))), highlightCodeBlocks(article(codeBlock('py', 'b')))]);
    expect(harness.counts.loads).toBe(1);
  });

  it('highlights malformed code without failing', async () => {
    const root = article(codeBlock('json', '{"a": [1, 2,, }}} "unterminated'));
    await highlightCodeBlocks(root);
    expect(codes(root)[0].classList.contains('hljs')).toBe(true);
  });
});
