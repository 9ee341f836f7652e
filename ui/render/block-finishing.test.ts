import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { applyCachedBlocks, finishBlocks, type BlockFinishing } from './block-finishing';
import { diagramCache } from './diagram-display';
import { setDrawingEnvironmentForTesting } from './diagram-drawing';
import { fakeColouring } from './fake-colour-worker';
import { setHighlightEnvironmentForTesting } from './highlight-blocks';

const html =
  '<div class="code-block"><pre><code class="language-js">let a = 1;</code></pre></div>' +
  '<div class="mermaid-block"><pre class="mermaid-source"><code>graph TD; A--&gt;B</code></pre></div>';

let draws: string[];
let failures: unknown[];

function page(): HTMLElement {
  const article = document.createElement('article');
  article.innerHTML = html;
  document.body.append(article);
  return article;
}

async function finish(root: HTMLElement, finishing: BlockFinishing): Promise<void> {
  applyCachedBlocks(root, finishing);
  await finishBlocks(root, finishing, (error) => failures.push(error));
}

beforeEach(() => {
  draws = [];
  failures = [];
  diagramCache.clear();
  setHighlightEnvironmentForTesting(fakeColouring().env);
  let theme = '';
  setDrawingEnvironmentForTesting({
    loadLibrary: async () => ({
      initialize: (config) => (theme = String(config.theme)),
      parse: async () => {},
      render: async (_id, source) => {
        draws.push(`${theme}:${source}`);
        return { svg: `<svg><text>${theme}</text></svg>` };
      },
    }),
    loadSanitizer: async () => {},
    sanitizeSvg: (svg) => svg,
  });
});
afterEach(() => {
  setDrawingEnvironmentForTesting(null);
  document.body.replaceChildren();
});

const light: BlockFinishing = { hasCode: true, hasMermaid: true, diagrams: 'light' };

describe('finishing code and diagrams', () => {
  it('a page shown before is coloured and drawn in the same call that shows it', async () => {
    await finish(page(), light);
    const again = page();
    applyCachedBlocks(again, light);
    expect(again.querySelector('code.hljs[data-hl="1"]')).not.toBeNull();
    expect(again.querySelector('.mermaid-block')?.getAttribute('data-rendered')).toBe('1');
  });

  it('switching themes twice draws each palette once and then takes both from the cache', async () => {
    const root = page();
    await finish(root, light);
    await finish(root, { ...light, diagrams: 'dark' });
    await finish(root, light);
    await finish(root, { ...light, diagrams: 'dark' });
    expect(draws).toEqual(['neutral:graph TD; A-->B', 'dark:graph TD; A-->B']);
    expect(root.querySelector('.mermaid-diagram text')?.textContent).toBe('dark');
  });

  it('with diagrams off nothing is drawn and earlier pictures give way to the source', async () => {
    const root = page();
    await finish(root, light);
    await finish(root, { ...light, diagrams: null });
    expect(root.querySelector('.mermaid-diagram')).toBeNull();
    expect(root.querySelector('.mermaid-block')?.hasAttribute('data-rendered')).toBe(false);
    const fresh = page();
    diagramCache.clear();
    await finish(fresh, { ...light, diagrams: null });
    expect(draws).toHaveLength(1);
  });

  it('a pass over placed blocks leaves the kept ones as they were finished', async () => {
    const root = page();
    await finish(root, light);
    const picture = root.querySelector('.mermaid-diagram');
    const fresh = root.ownerDocument.createElement('div');
    fresh.className = 'code-block';
    fresh.innerHTML = '<pre><code class="language-js">let b = 2;</code></pre>';
    root.append(fresh);
    await finish(root, { ...light, diagrams: 'dark', placed: [fresh] });
    expect(root.querySelector('.mermaid-diagram')).toBe(picture);
    expect(root.querySelector('.mermaid-block')?.getAttribute('data-rendered')).toBe('1');
    expect(fresh.querySelector('code')?.dataset.hl).toBe('1');
    expect(draws).toEqual(['neutral:graph TD; A-->B']);
  });

  it('a document without diagrams or code asks for neither', async () => {
    const root = page();
    await finish(root, { hasCode: false, hasMermaid: false, diagrams: 'light' });
    expect(draws).toEqual([]);
    expect(root.querySelector('code[data-hl]')).toBeNull();
  });

  it('reports a library that cannot be loaded and leaves the source', async () => {
    setDrawingEnvironmentForTesting({
      loadLibrary: () => Promise.reject(new Error('offline')),
      loadSanitizer: async () => {},
      sanitizeSvg: (svg) => svg,
    });
    const root = page();
    await finish(root, light);
    expect(failures).toHaveLength(1);
    expect(root.querySelector('.mermaid-block')?.hasAttribute('data-rendered')).toBe(false);
  });
});
