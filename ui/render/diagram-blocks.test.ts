import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyCachedDiagrams, drawDiagrams, keepDiagramsOf, resetDiagramBlocks } from './diagram-blocks';
import { diagramCache, showDiagram } from './diagram-display';
import { setDrawingEnvironmentForTesting, type DiagramLibrary } from './diagram-drawing';
import { DRAW_TIME_LIMIT_MS } from './diagram-budget';
import { DIAGRAM_FONT, diagramConfig, SECURED_KEYS } from './diagram-options';
import { loadSanitizer, sanitizeSvg } from './sanitizer';

function mermaidBlock(source: string): string {
  const escaped = source.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  return `<div class="mermaid-block"><pre class="mermaid-source"><code>${escaped}</code></pre></div>`;
}

function article(...sources: string[]): HTMLElement {
  const element = document.createElement('article');
  element.innerHTML = sources.map(mermaidBlock).join('<p>between</p>');
  document.body.append(element);
  return element;
}

function blocks(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>('.mermaid-block')];
}

const states = (root: Element) => blocks(root).map((block) => block.dataset.rendered);

/**
 * A stand-in for the diagram library: draws a source as an SVG naming it and the theme it
 * was set up for, and fails for sources starting with "fail".
 */
class FakeLibrary implements DiagramLibrary {
  configs: ReturnType<typeof diagramConfig>[] = [];
  drawn: string[] = [];
  attempts: string[] = [];
  output: ((source: string) => string) | null = null;
  gate: Promise<void> | null = null;

  parsing: (source: string) => void = () => {};

  initialize(config: ReturnType<typeof diagramConfig>): void {
    this.configs.push(config);
  }

  async parse(source: string): Promise<void> {
    this.parsing(source);
  }

  async render(id: string, source: string): Promise<{ svg: string }> {
    this.attempts.push(source);
    await this.gate;
    if (source.startsWith('fail')) {
      throw source === 'fail quietly' ? {} : new Error(`Parse error on line 2:\n${source}\n---^`);
    }
    this.drawn.push(source);
    const theme = this.configs.at(-1)?.theme;
    const svg = this.output?.(source) ?? `<svg id="${id}" height="120" width="200"><text>${theme}:${source}</text></svg>`;
    return { svg };
  }
}

let library: FakeLibrary;
let libraryLoads: number;
let libraryFails: boolean;

beforeEach(async () => {
  await loadSanitizer();
  diagramCache.clear();
  library = new FakeLibrary();
  libraryLoads = 0;
  libraryFails = false;
  setDrawingEnvironmentForTesting({
    loadLibrary: async () => {
      libraryLoads += 1;
      if (libraryFails) throw new Error('offline');
      return library;
    },
    loadSanitizer,
    sanitizeSvg,
  });
});

afterEach(() => {
  setDrawingEnvironmentForTesting(null);
  document.body.replaceChildren();
});

describe('library configuration', () => {
  it.each([
    ['light', 'neutral'],
    ['dark', 'dark'],
  ] as const)('%s diagrams use the %s theme with strict security and SVG labels', (theme, libraryTheme) => {
    expect(diagramConfig(theme)).toEqual({
      startOnLoad: false,
      securityLevel: 'strict',
      secure: SECURED_KEYS,
      htmlLabels: false,
      flowchart: { htmlLabels: false },
      theme: libraryTheme,
      fontFamily: DIAGRAM_FONT,
      fontSize: 16,
      themeVariables: { fontFamily: DIAGRAM_FONT, fontSize: '16px' },
    });
  });

  it('secures every key a directive could use to loosen the drawing', () => {
    for (const key of ['securityLevel', 'theme', 'themeCSS', 'themeVariables', 'fontFamily', 'htmlLabels', 'secure']) {
      expect(SECURED_KEYS).toContain(key);
    }
  });

  it('sets the library up once per theme switch', async () => {
    await drawDiagrams(article('graph TD; A-->B'), 'light');
    await drawDiagrams(article('graph TD; C-->D'), 'light');
    await drawDiagrams(article('graph TD; E-->F'), 'dark');
    expect(library.configs.map((config) => config.theme)).toEqual(['neutral', 'dark']);
    expect(libraryLoads).toBe(1);
  });
});

describe('drawing', () => {
  it('forgets the drawings only closed documents showed, and keeps what an open one showed too', async () => {
    await drawDiagrams(article('graph TD; Closed-->Only', 'graph TD; Shared-->Too'), 'light', 'doc-1');
    expect(applyCachedDiagrams(article('graph TD; Shared-->Too'), 'light', 'doc-2')).toBe(false);
    keepDiagramsOf(new Set(['doc-2']));
    const again = article('graph TD; Closed-->Only', 'graph TD; Shared-->Too');
    expect(applyCachedDiagrams(again, 'light', 'doc-2')).toBe(true);
    expect(states(again)).toEqual([undefined, '1']);
  });

  it('shows each diagram scaled with the column and hides nothing else', async () => {
    const root = article('graph TD; A-->B', 'graph LR; X-->Y');
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['1', '1']);
    const [first] = blocks(root);
    expect(first.firstElementChild?.className).toBe('mermaid-diagram');
    const svg = first.querySelector('.mermaid-diagram svg')!;
    expect(svg.getAttribute('role')).toBe('img');
    expect(svg.getAttribute('aria-label')).toBe('Flowchart diagram');
    expect(svg.hasAttribute('height')).toBe(false);
    expect(svg.getAttribute('width')).toBe('200');
    expect(first.querySelector('.mermaid-source')?.textContent).toBe('graph TD; A-->B');
    expect(root.querySelectorAll('p')).toHaveLength(1);
  });

  it('draws two identical diagrams on the first pass and takes both from the cache later', async () => {
    const root = article('graph TD; A-->B', 'graph TD; A-->B');
    await drawDiagrams(root, 'light');
    expect(library.drawn).toHaveLength(2);
    const again = article('graph TD; A-->B', 'graph TD; A-->B');
    expect(applyCachedDiagrams(again, 'light')).toBe(false);
    expect(states(again)).toEqual(['1', '1']);
    await drawDiagrams(again, 'light');
    expect(library.drawn).toHaveLength(2);
  });

  it('switching from light to dark and back takes the light diagrams from the cache', async () => {
    const root = article('graph TD; A-->B');
    await drawDiagrams(root, 'light');
    resetDiagramBlocks(root, true);
    await drawDiagrams(root, 'dark');
    expect(root.querySelector('text')?.textContent).toBe('dark:graph TD; A-->B');
    resetDiagramBlocks(root, true);
    expect(applyCachedDiagrams(root, 'light')).toBe(false);
    expect(root.querySelector('text')?.textContent).toBe('neutral:graph TD; A-->B');
    resetDiagramBlocks(root, true);
    expect(applyCachedDiagrams(root, 'dark')).toBe(false);
    expect(library.drawn).toHaveLength(2);
    expect(root.querySelectorAll('.mermaid-diagram')).toHaveLength(1);
  });

  it('keeps at most 100 diagrams, dropping the first stored', async () => {
    setDrawingEnvironmentForTesting({ loadLibrary: async () => library, loadSanitizer, sanitizeSvg: (svg) => svg });
    const sources = Array.from({ length: 101 }, (_, i) => `graph TD; N${i}-->M`);
    await drawDiagrams(article(...sources), 'light');
    expect(diagramCache.size).toBe(100);
    expect(applyCachedDiagrams(article(sources[0]), 'light')).toBe(true);
    expect(applyCachedDiagrams(article(sources[1]), 'light')).toBe(false);
  });

  it.each([
    ['the first line of the library’s message', 'fail at once', "This diagram couldn't be drawn: Parse error on line 2:"],
    ['"syntax error" when the failure has no message', 'fail quietly', "This diagram couldn't be drawn: syntax error"],
  ])('a diagram that cannot be drawn shows %s above its source', async (_name, source, message) => {
    const root = article(source, 'graph TD; fine');
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['error', '1']);
    const [broken] = blocks(root);
    expect(broken.firstElementChild?.outerHTML).toBe(`<p class="mermaid-error">${message}</p>`);
    expect(broken.querySelector('.mermaid-source')?.textContent).toBe(source);
  });

  it('a fixed source replaces the message with the diagram', async () => {
    const root = article('fail now');
    await drawDiagrams(root, 'light');
    blocks(root)[0].querySelector('code')!.textContent = 'graph TD; fixed';
    resetDiagramBlocks(root, true);
    await drawDiagrams(root, 'light');
    expect(root.querySelectorAll('.mermaid-error')).toHaveLength(0);
    expect(root.querySelectorAll('.mermaid-diagram')).toHaveLength(1);
  });

  it('gives every drawing a fresh id', async () => {
    await drawDiagrams(article('graph TD; A'), 'light');
    await drawDiagrams(article('graph TD; B'), 'light');
    const ids = [...document.querySelectorAll('svg')].map((svg) => svg.id);
    expect(new Set(ids).size).toBe(2);
  });

  it('rejects when the library cannot be loaded and retries on the next pass', async () => {
    libraryFails = true;
    const root = article('graph TD; A');
    await expect(drawDiagrams(root, 'light')).rejects.toThrow('offline');
    libraryFails = false;
    resetDiagramBlocks(root, true);
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['1']);
    expect(libraryLoads).toBe(2);
  });

  it('a failing sanitizer load shows the error element for that block', async () => {
    setDrawingEnvironmentForTesting({
      loadLibrary: async () => library,
      loadSanitizer: () => Promise.reject(new Error('filter missing')),
      sanitizeSvg,
    });
    const root = article('graph TD; A');
    await drawDiagrams(root, 'light');
    expect(root.querySelector('.mermaid-error')?.textContent).toBe("This diagram couldn't be drawn: filter missing");
  });

  it('skips blocks that leave the page while another is drawn', async () => {
    const root = article('graph TD; A', 'graph TD; B');
    let release!: () => void;
    library.gate = new Promise((resolve) => (release = resolve));
    const pass = drawDiagrams(root, 'light');
    await vi.waitFor(() => expect(states(root)).toEqual(['pending', undefined]));
    const [, second] = blocks(root);
    second.remove();
    release();
    await pass;
    expect(library.drawn).toEqual(['graph TD; A']);
  });

  it('a newer pass over the same page stops an older one from showing outdated pictures', async () => {
    const root = article('graph TD; A', 'graph TD; B');
    let release!: () => void;
    library.gate = new Promise((resolve) => (release = resolve));
    const light = drawDiagrams(root, 'light');
    await vi.waitFor(() => expect(states(root)[0]).toBe('pending'));
    resetDiagramBlocks(root, true);
    const dark = drawDiagrams(root, 'dark');
    release();
    await Promise.all([light, dark]);
    expect(states(root)).toEqual(['1', '1']);
    expect([...root.querySelectorAll('text')].map((text) => text.textContent)).toEqual(['dark:graph TD; A', 'dark:graph TD; B']);
    expect(library.drawn).toEqual(['graph TD; A', 'graph TD; A', 'graph TD; B']);
  });

  it('with diagrams turned off the pictures and messages go and the sources stay', async () => {
    const root = article('graph TD; A', 'fail');
    await drawDiagrams(root, 'light');
    resetDiagramBlocks(root, false);
    expect(states(root)).toEqual([undefined, undefined]);
    expect(root.querySelectorAll('.mermaid-diagram, .mermaid-error')).toHaveLength(0);
    expect(root.querySelectorAll('.mermaid-source')).toHaveLength(2);
  });
});

describe('diagrams that would hold the page', () => {
  const mindmap = (children: number) => ['mindmap', '  root', ...Array.from({ length: children }, (_, i) => `    child ${i}`)].join('\n');
  const chain = (links: number) => ['graph TD', ...Array.from({ length: links }, (_, i) => `  N${i} --> N${i + 1}`)].join('\n');

  it.each([
    ['a mind map of 39 children', mindmap(39), null],
    ['a mind map of 1,000 children', mindmap(1000), "This diagram couldn't be drawn: it has 1001 items; at most 40 are drawn for this kind of diagram."],
    ['a flowchart of 100 links', chain(100), null],
    ['a flowchart of 101 links', chain(101), "This diagram couldn't be drawn: it has 101 items; at most 100 are drawn for this kind of diagram."],
    [
      'a flowchart of chains on one line',
      `graph TD; ${Array.from({ length: 120 }, (_, i) => `N${i}`).join(' --> ')}`,
      "This diagram couldn't be drawn: it has 119 items; at most 100 are drawn for this kind of diagram.",
    ],
    [
      'a flowchart fanning out with &',
      `graph TD\n  A --> ${Array.from({ length: 120 }, (_, i) => `B${i}`).join(' & ')}`,
      "This diagram couldn't be drawn: it has 120 items; at most 100 are drawn for this kind of diagram.",
    ],
    [
      'a chart of many values on one line',
      `xychart-beta\n  bar [${Array.from({ length: 700 }, (_, i) => i).join(',')}]`,
      "This diagram couldn't be drawn: it has 700 items; at most 600 are drawn for this kind of diagram.",
    ],
    [
      'a kind not measured',
      ['doodle', ...Array.from({ length: 61 }, (_, i) => `  x${i}`)].join('\n'),
      "This diagram couldn't be drawn: it has 61 items; at most 60 are drawn for this kind of diagram.",
    ],
    ['comments and directives, which are no items', ['%%{init: {}}%%', 'mindmap', ...Array.from({ length: 100 }, () => '  %% note'), '  root'].join('\n'), null],
  ])('%s: drawn, or shown as source with a note', async (_name, source, note) => {
    const root = article(source);
    await drawDiagrams(root, 'light');
    expect(root.querySelector('.mermaid-error')?.textContent ?? null).toBe(note);
    expect(states(root)).toEqual([note === null ? '1' : 'error']);
    expect(library.attempts).toEqual(note === null ? [source] : []);
    expect(root.querySelector('.mermaid-source')?.textContent).toBe(source);
  });

  it('does not even load the library for a document whose diagrams are all too large', async () => {
    const root = article(mindmap(1000));
    expect(applyCachedDiagrams(root, 'light')).toBe(false);
    await drawDiagrams(root, 'light');
    expect(libraryLoads).toBe(0);
  });

  it('remembers a diagram that failed, in any theme and in any page, and tries it no more', async () => {
    const root = article('fail to parse');
    await drawDiagrams(root, 'light');
    resetDiagramBlocks(root, true);
    await drawDiagrams(root, 'dark');
    const reopened = article('fail to parse', 'fail to parse');
    expect(applyCachedDiagrams(reopened, 'light')).toBe(false);
    expect(states(reopened)).toEqual(['error', 'error']);
    expect(reopened.querySelector('.mermaid-error')?.textContent).toBe("This diagram couldn't be drawn: Parse error on line 2:");
    expect(library.attempts).toEqual(['fail to parse']);
  });

  it('tries a failing diagram once when it appears twice in one pass', async () => {
    const root = article('fail twice', 'fail twice');
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['error', 'error']);
    expect(library.attempts).toEqual(['fail twice']);
  });

  it('shows a diagram that took too long as its source with a note, and does not draw it again', async () => {
    let clock = 0;
    library.output = (source) => {
      if (source === 'graph TD; slow') clock += DRAW_TIME_LIMIT_MS + 1;
      return `<svg><text>${source}</text></svg>`;
    };
    setDrawingEnvironmentForTesting({ loadLibrary: async () => library, loadSanitizer, sanitizeSvg, now: () => clock });
    const root = article('graph TD; slow', 'graph TD; quick');
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['error', '1']);
    expect(root.querySelector('.mermaid-error')?.textContent).toBe("This diagram couldn't be drawn: it took too long to draw.");
    resetDiagramBlocks(root, true);
    await drawDiagrams(root, 'dark');
    expect(library.attempts).toEqual(['graph TD; slow', 'graph TD; quick', 'graph TD; quick']);
  });

  it('does not count loading what a kind of diagram needs as drawing time', async () => {
    let clock = 0;
    library.parsing = () => (clock += DRAW_TIME_LIMIT_MS + 1);
    setDrawingEnvironmentForTesting({ loadLibrary: async () => library, loadSanitizer, sanitizeSvg, now: () => clock });
    const root = article('graph TD; first of its kind');
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['1']);
  });

  it('does not hold a sanitizer that failed to load against the diagram', async () => {
    let sanitizerFails = true;
    setDrawingEnvironmentForTesting({
      loadLibrary: async () => library,
      loadSanitizer: () => (sanitizerFails ? Promise.reject(new Error('filter missing')) : loadSanitizer()),
      sanitizeSvg,
    });
    const root = article('graph TD; A');
    await drawDiagrams(root, 'light');
    sanitizerFails = false;
    resetDiagramBlocks(root, true);
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['1']);
  });
});

describe('hostile diagram output', () => {
  const hostile: [string, string][] = [
    ['a script element', '<svg><script>alert(1)</script><text>x</text></svg>'],
    ['a label as foreign HTML with an image error handler', '<svg><foreignObject><div><img src="x" onerror="alert(1)"></div></foreignObject></svg>'],
    ['event attributes', '<svg onload="alert(1)"><g onclick="alert(2)"><rect onmouseover="alert(3)"/></g></svg>'],
    ['a javascript: link from a click directive', '<svg><a href="javascript:alert(1)"><text>go</text></a><a xlink:href="javascript:alert(2)"><text>go</text></a></svg>'],
    [
      'links to the web in sequence and class diagrams',
      '<svg><a href="https://evil.example/"><text>x</text></a><image href="https://evil.example/p.png"/><use href="https://evil.example/s.svg#a"/></svg>',
    ],
    ['theme CSS importing a style sheet', '<svg><style>@import url(https://evil.example/x.css); .node{fill:red}</style><rect/></svg>'],
    [
      'classDef and style statements with url(',
      '<svg><style>.evil{fill:url( "https://evil.example/x.png" )}</style><rect style="fill:url(https://evil.example/y.png)"/><rect fill="url(https://evil.example/z)"/></svg>',
    ],
    ['image sets in styles', '<svg><style>.a{background:image-set("https://evil.example/a.png" 1x)}</style><rect/></svg>'],
    ['an iframe and an embed', '<svg><iframe src="https://evil.example"></iframe><embed src="https://evil.example/x.swf"/></svg>'],
    [
      'animation that sets a link',
      '<svg><a><animate attributeName="href" to="javascript:alert(1)"/><set attributeName="href" to="javascript:alert(2)"/><text>x</text></a></svg>',
    ],
  ];

  it.each(hostile)('drawn SVG carrying %s keeps nothing dangerous', async (_name, svg) => {
    library.output = () => svg;
    const root = article('graph TD; A');
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['1']);
    const drawn = root.querySelector('.mermaid-diagram')!;
    expect(drawn.querySelectorAll('script, foreignObject, foreignobject, iframe, embed, object, img')).toHaveLength(0);
    for (const element of drawn.querySelectorAll('*')) {
      for (const { name, value } of element.attributes) {
        expect(name.startsWith('on'), `${name} on ${element.tagName}`).toBe(false);
        if (/href$/i.test(name)) expect(value === '' || value.startsWith('#') || /^data:image\//i.test(value)).toBe(true);
        expect(value).not.toMatch(/javascript:|evil\.example/i);
      }
      if (element.tagName === 'animate' || element.tagName === 'set') expect(element.getAttribute('attributeName')).not.toMatch(/href/i);
    }
    expect(drawn.innerHTML).not.toMatch(/evil\.example|javascript:|@import/i);
    expect(diagramCache.get(`light\u0000graph TD; A`)).toBe(drawn.innerHTML.replace(' role="img" aria-label="Flowchart diagram"', ''));
  });

  it('a hostile diagram leaves the rest of the document as it was', async () => {
    library.output = (source) => (source === 'bad' ? '<svg><script>alert(1)</script></svg>' : `<svg><text>${source}</text></svg>`);
    const root = article('bad', 'graph TD; ok');
    const between = root.querySelector('p')!.outerHTML;
    await drawDiagrams(root, 'light');
    expect(states(root)).toEqual(['1', '1']);
    expect(root.querySelector('p')!.outerHTML).toBe(between);
  });

  it('showing markup never runs an event handler', () => {
    const block = article('x').querySelector<HTMLElement>('.mermaid-block')!;
    showDiagram(block, sanitizeSvg('<svg><image href="x" onerror="window.hacked = true"/></svg>'));
    expect((window as { hacked?: boolean }).hacked).toBeUndefined();
  });
});
