import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../settings/settings-record';
import { COLOUR_BUDGET_MS } from '../colour-scheduler';
import { diagramCache } from '../diagram-display';
import { setDrawingEnvironmentForTesting, type DiagramLibrary } from '../diagram-drawing';
import { renderMarkdown } from '../engine';
import { fakeColouring } from '../fake-colour-worker';
import { setHighlightEnvironmentForTesting } from '../highlight-blocks';
import { loadSanitizer, sanitizeSvg } from '../sanitizer';
import { buildExportHtml } from './build-export-html';
import { exportDocumentPage } from './export-document';

const source = [
  '# Trip notes',
  '',
  '- [x] pack',
  '- [ ] leave',
  '',
  '```js',
  'const answer = 42;',
  '```',
  '',
  '```mermaid',
  'graph TD; A-->B',
  '```',
  '',
  '![map](pics/map.png) ![far](https://example.com/far.png)',
].join('\n');

const html = () => renderMarkdown(source, { boldAsHeadings: false, math: false }).html;

let libraryFails = false;
let themes: unknown[] = [];
const library: DiagramLibrary = {
  initialize: (config) => void themes.push(config.theme),
  parse: async () => {},
  render: async () => ({ svg: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>' }),
};

beforeEach(() => {
  setHighlightEnvironmentForTesting(fakeColouring().env);
  diagramCache.clear();
  libraryFails = false;
  themes = [];
  setDrawingEnvironmentForTesting({
    loadLibrary: async () => {
      if (libraryFails) throw new Error('offline');
      return library;
    },
    loadSanitizer,
    sanitizeSvg,
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  setDrawingEnvironmentForTesting(null);
  setHighlightEnvironmentForTesting(null);
  document.body.replaceChildren();
});

function mainOf(page: string): Element {
  return new DOMParser().parseFromString(page, 'text/html').querySelector('main')!;
}

describe('building the page', () => {
  it('colours code, draws diagrams in the light palette and strips the markers', async () => {
    const page = await buildExportHtml('trip', html(), DEFAULT_SETTINGS);
    const main = mainOf(page);
    expect(page).toContain('<title>trip</title>');
    expect(main.querySelector('code.hljs .hljs-keyword')?.textContent).toBe('const');
    expect(main.querySelector('.mermaid-block .mermaid-diagram svg')).not.toBeNull();
    expect(themes).toEqual(['neutral']);
    expect(main.querySelector('[data-line], [data-hl], [data-rel-src], [data-remote-src], .code-copy')).toBeNull();
    expect(main.querySelector('img[alt="map"]')?.getAttribute('src')).toBe('pics/map.png');
    expect(main.querySelector('img[alt="far"]')?.getAttribute('src')).toBe('https://example.com/far.png');
    const boxes = [...main.querySelectorAll('input.task-checkbox')];
    expect(boxes.map((box) => [box.hasAttribute('checked'), box.hasAttribute('disabled')])).toEqual([
      [true, true],
      [false, true],
    ]);
    expect(document.body.children).toHaveLength(0);
  });

  it('turns remote pictures into links to their addresses when asked for links', async () => {
    const main = mainOf(await buildExportHtml('trip', html(), DEFAULT_SETTINGS, 'links'));
    expect(main.querySelector('a[href="https://example.com/far.png"]')?.textContent).toBe('far');
    expect(main.querySelector('[src*="example.com"], [poster]')).toBeNull();
  });

  it.each([
    ['addresses', false],
    ['addresses', true],
    ['links', false],
  ] as const)('gives no element of the window a remote address (remote media as %s, loading them: %s)', async (remoteMedia, remoteImages) => {
    const given: string[] = [];
    const setAttribute = Element.prototype.setAttribute;
    vi.spyOn(Element.prototype, 'setAttribute').mockImplementation(function (this: Element, name, value) {
      if (this.ownerDocument === document && /^https?:/.test(value)) given.push(`${name}=${value}`);
      setAttribute.call(this, name, value);
    });
    await buildExportHtml('trip', html(), { ...DEFAULT_SETTINGS, remoteImages }, remoteMedia);
    expect(given).toEqual([]);
  });

  it('writes the application style sheets in, light whatever the theme', async () => {
    document.documentElement.dataset.theme = 'dark';
    const page = await buildExportHtml('a', '<p>x</p>', { ...DEFAULT_SETTINGS, theme: 'dark' });
    delete document.documentElement.dataset.theme;
    expect(page).toContain('<html lang="en" data-theme="light">');
    expect(page).toContain('--paper: #ffffff;');
    expect(page).toContain('.markdown-body');
    expect(page).toContain('.hljs-keyword');
    expect(page).not.toContain('<link');
  });

  it('leaves diagrams as source when drawing is turned off', async () => {
    const page = await buildExportHtml('a', html(), { ...DEFAULT_SETTINGS, renderDiagrams: false });
    expect(mainOf(page).querySelector('.mermaid-diagram')).toBeNull();
    expect(themes).toEqual([]);
  });

  it.each([
    [
      'the highlighter',
      () => {
        vi.spyOn(console, 'warn').mockImplementation(() => {});
        setHighlightEnvironmentForTesting({
          ...fakeColouring().env,
          createWorker: () => {
            throw new Error('offline');
          },
        });
      },
      'Code highlighting could not be loaded.',
    ],
    ['the diagram library', () => (libraryFails = true), 'offline'],
  ])('fails without leaving anything behind when %s cannot be loaded', async (_, breakIt, message) => {
    breakIt();
    await expect(buildExportHtml('a', html(), DEFAULT_SETTINGS)).rejects.toThrow(message);
    expect(document.body.children).toHaveLength(0);
  });

  it('waits for every block, colouring the ordinary ones and leaving plain those past their budget', async () => {
    vi.useFakeTimers();
    const hostile = 'x'.repeat(200);
    setHighlightEnvironmentForTesting(fakeColouring((text) => text === hostile).env);
    const blocks = ['java', 'ini', 'typescript', 'csharp', 'c', 'cpp'].flatMap((language) => [
      `<div class="code-block"><pre><code class="language-${language}">${hostile}</code></pre></div>`,
      `<div class="code-block"><pre><code class="language-${language}">return 1;</code></pre></div>`,
    ]);
    let page: string | null = null;
    void buildExportHtml('a', blocks.join(''), DEFAULT_SETTINGS).then((built) => (page = built));
    while (page === null) await vi.advanceTimersByTimeAsync(COLOUR_BUDGET_MS / 10);
    const coloured = [...mainOf(page).querySelectorAll('code')].map((code) => code.classList.contains('hljs'));
    expect(coloured).toEqual(blocks.map((_, index) => index % 2 === 1));
  });

  it('writes in the math style sheet with the WOFF2 fonts of the faces its math uses, and nothing of it without math', async () => {
    // The test's document lays nothing out, so each element says which face it would be drawn in.
    const computed = vi.spyOn(window, 'getComputedStyle').mockImplementation(
      (element) =>
        ({
          fontFamily: element.classList.contains('mathnormal') ? 'KaTeX_Math, serif' : '"KaTeX_Main", serif',
          fontStyle: element.classList.contains('mathnormal') ? 'italic' : 'normal',
          fontWeight: '400',
        }) as CSSStyleDeclaration,
    );
    try {
      const math = '<p><span class="katex"><span class="katex-html"><span class="mord mathnormal">x</span><span class="mord">2</span></span></span></p>';
      const page = await buildExportHtml('a', math, DEFAULT_SETTINGS);
      const faces = [
        ...page.matchAll(
          /@font-face\{[^}]*font-family:(\w+);font-style:(\w+);font-weight:(\d+);src:url\(data:font\/woff2;base64,[A-Za-z0-9+/=]{100,}\) format\("woff2"\)\}/g,
        ),
      ];
      expect(faces.map(([, family, fontStyle, weight]) => `${family} ${fontStyle} ${weight}`).sort()).toEqual(['KaTeX_Main normal 400', 'KaTeX_Math italic 400']);
      expect(page.match(/@font-face/g)).toHaveLength(2);
      expect(page).toContain('.katex{');
      expect(page).not.toMatch(/fonts\/|\.woff\)|\.ttf|<link/);
      expect(await buildExportHtml('a', '<p>x</p>', DEFAULT_SETTINGS)).not.toMatch(/KaTeX_|@font-face|\.katex\{/);
    } finally {
      computed.mockRestore();
    }
  });
});

describe('the page of a document', () => {
  it.each([
    ['its front matter title', '---\ntitle: Feature tour\n---\n\n# Features\n', 'Feature tour'],
    ['its first heading', 'Intro.\n\n## The *feature* tour\n', 'The feature tour'],
    ['its file name without either', 'Words.\n', 'features'],
  ])('is titled by %s', async (_source, text, title) => {
    const page = await exportDocumentPage('features.md', text, DEFAULT_SETTINGS);
    expect(new DOMParser().parseFromString(page, 'text/html').title).toBe(title);
  });
});
