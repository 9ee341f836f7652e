// @vitest-environment jsdom
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, runProgram, type RunningApp } from './app';
import { press, waitFor } from './page';
import { hostileFences, ordinaryCode, slowCodeDocument } from './slow-code';
import { Keys } from './webdriver';

const samples: [string, string][] = [
  ['ts', 'interface Point { x: number; y: number }\nexport const origin: Point = { x: 0, y: 0 };'],
  ['python', 'def greet(name: str) -> str:\n    # say hello\n    return f"Hello, {name}"'],
  ['rust', 'fn main() {\n    let answer: u32 = 42;\n    println!("{}", answer);\n}'],
  ['go', 'package main\n\nfunc main() {\n\tfmt.Println("hi", 3)\n}'],
  ['json', '{ "name": "nivra", "version": 6, "ok": true }'],
  ['console', 'for f in *.md; do echo "$f"; done'],
  ['JS', 'const total = [1, 2, 3].reduce((a, b) => a + b, 0); // sum'],
  ['yaml', 'name: build\non: [push]\njobs:\n  test: { runs-on: ubuntu }'],
  ['css', '.markdown-body { color: #333; margin: 0 auto; }'],
  ['sql', "SELECT id, name FROM users WHERE active = 1 AND name LIKE 'a%';"],
];

function codeDocument(): string {
  const parts = ['# Thirty blocks and three diagrams', ''];
  for (let i = 0; i < 30; i++) {
    const [language, text] = samples[i % samples.length];
    parts.push(`## Block ${i + 1}`, '', '```' + language, `${text}\n// block ${i + 1}`, '```', '');
    if (i === 4) parts.push('```mermaid', 'graph TD\n  A[Open file] --> B{Markdown?}\n  B -->|yes| C[Render]\n  B -->|no| D[Viewer]', '```', '');
    if (i === 14) parts.push('```mermaid', 'sequenceDiagram\n  participant UI\n  participant Host\n  UI->>Host: read_file\n  Host-->>UI: bytes', '```', '');
    if (i === 24) parts.push('```mermaid', 'classDiagram\n  class Document {\n    +text: string\n    +save()\n  }\n  Document <|-- Draft', '```', '');
  }
  parts.push('The end.');
  return parts.join('\n');
}

function nested(depth: number): string {
  const lines = ['graph TD'];
  for (let i = 0; i < depth; i++) lines.push(`${'  '.repeat(i)}subgraph S${i}`);
  lines.push('A --> B');
  for (let i = depth - 1; i >= 0; i--) lines.push(`${'  '.repeat(i)}end`);
  return lines.join('\n');
}

const hostileDiagrams = [
  'graph TD\n  A["<img src=x onerror=window.__hacked=1>"] --> B["<script>window.__hacked=2</script>"]',
  'graph TD\n  A --> B\n  click A "javascript:window.__hacked=3"\n  click B href "javascript:window.__hacked=4"',
  '%%{init: {"securityLevel": "loose", "theme": "forest", "themeCSS": ".node rect { fill: url(https://evil.example/a.png) }", "fontFamily": "EvilFont", "htmlLabels": true, "flowchart": {"htmlLabels": true}}}%%\ngraph TD\n  A["<b onmouseover=window.__hacked=5>bold</b>"] --> B',
  'graph TD\n  A --> B\n  classDef evil fill:url(https://evil.example/b.png)\n  class A evil\n  style B fill:url(https://evil.example/c.png)',
  'sequenceDiagram\n  participant A\n  link A: Web @ https://evil.example/\n  link A: Script @ javascript:window.__hacked=6\n  A->>A: hello',
  'classDiagram\n  class Evil\n  link Evil "https://evil.example/" "tip"\n  click Evil href "javascript:window.__hacked=7"',
  'graph TD\n' + Array.from({ length: 700 }, (_, i) => `  N${i} --> N${i + 1}`).join('\n'),
  nested(40),
  'graph TD\n  A -->',
];

function hostileDocument(): string {
  return ['# Hostile diagrams', '', ...hostileDiagrams.flatMap((source) => ['```mermaid', source, '```', '']), 'Still here.'].join('\n');
}

/** Waits until every code block is finished and every diagram drawn or failed, then describes the page. */
const settledPage = `
  const done = () => {
    const codes = document.querySelectorAll('.markdown-body .code-block code');
    const blocks = document.querySelectorAll('.markdown-body .mermaid-block');
    return blocks.length > 0 && [...codes].every((c) => c.dataset.hl === '1')
      && [...blocks].every((b) => b.dataset.rendered === '1' || b.dataset.rendered === 'error');
  };
  for (let i = 0; i < 1200 && !done(); i++) await new Promise((r) => setTimeout(r, 50));
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const keyword = document.querySelector('.markdown-body .hljs-keyword');
  return {
    theme: document.documentElement.dataset.theme ?? null,
    coloured: document.querySelectorAll('.markdown-body code.hljs[data-hl="1"]').length,
    states: [...document.querySelectorAll('.markdown-body .mermaid-block')].map((b) => b.dataset.rendered ?? null),
    errors: [...document.querySelectorAll('.markdown-body .mermaid-error')].map((p) => p.textContent),
    ids: [...document.querySelectorAll('.markdown-body .mermaid-diagram svg')].map((svg) => svg.id),
    keyword: keyword ? getComputedStyle(keyword).color : null,
    strayContainers: [document, ...[...document.querySelectorAll('iframe')].map((frame) => frame.contentDocument)]
      .flatMap((page) => [...page.querySelectorAll('[id^="nivra-diagram-"], [id^="dnivra-diagram-"]')])
      .filter((e) => !e.closest('.mermaid-diagram')).length,
    diagramMarkup: [...document.querySelectorAll('.markdown-body .mermaid-diagram')].map((d) => d.innerHTML).join(''),
    lastParagraph: [...document.querySelectorAll('.markdown-body p')].at(-1)?.textContent ?? null,
    hacked: window.__hacked ?? null,
  };
`;

interface SettledPage {
  theme: string | null;
  coloured: number;
  states: (string | null)[];
  errors: string[];
  ids: string[];
  keyword: string | null;
  strayContainers: number;
  diagramMarkup: string;
  lastParagraph: string | null;
  hacked: unknown;
}

async function reloadWithTheme(app: RunningApp, theme: string): Promise<void> {
  await app.session.run(
    `localStorage.setItem('nivra.settings.v1', JSON.stringify({ theme: ${JSON.stringify(theme)} }));
     window.__stalePage = true;
     setTimeout(() => location.reload(), 50);`,
  );
  for (let attempt = 0; attempt < 100; attempt++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const ready = await app.session
      .run<boolean>(`return !window.__stalePage && document.readyState === 'complete' && !!document.querySelector('.markdown-body h1');`)
      .catch(() => false);
    if (ready) return;
  }
  throw new Error('the page did not come back after reloading');
}

function shotFolder(): string {
  return process.env.NIVRA_SCREENSHOTS ?? mkdtempSync(join(tmpdir(), 'nivra-colour-shots-'));
}

describe('coloured code and drawn diagrams', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-colour-'));
  const file = join(folder, 'blocks.md');
  const shots = shotFolder();
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, codeDocument());
    app = await launchApp({ files: [file] });
    await app.session.setTimeouts(120_000);
  });
  afterAll(async () => {
    await app?.close();
  });

  it.each([
    ['light', 'rgb(138, 58, 185)'],
    ['dark', 'rgb(215, 162, 245)'],
  ])('shows 30 coloured blocks and 3 drawn diagrams in the %s theme', async (theme, keyword) => {
    await reloadWithTheme(app, theme);
    const page = await app.session.run<SettledPage>(settledPage);
    writeFileSync(join(shots, `blocks-${theme}.png`), await app.session.screenshot());
    await app.session.run(`document.querySelector('.markdown-body .mermaid-block').scrollIntoView();`);
    writeFileSync(join(shots, `diagram-${theme}.png`), await app.session.screenshot());
    expect(page.theme).toBe(theme);
    expect(page.coloured).toBe(30);
    expect(page.states).toEqual(['1', '1', '1']);
    expect(page.keyword).toBe(keyword);
    expect(page.strayContainers).toBe(0);
    expect(page.lastParagraph).toBe('The end.');
  });
});

describe('hostile diagrams', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-hostile-'));
  const file = join(folder, 'hostile.md');
  let app: RunningApp;
  let page: SettledPage;

  beforeAll(async () => {
    writeFileSync(file, hostileDocument());
    app = await launchApp({ files: [file] });
    await app.session.setTimeouts(120_000);
    page = await app.session.run<SettledPage>(settledPage);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('draws or refuses every diagram and leaves the rest of the document alone', () => {
    expect(page.states).toHaveLength(hostileDiagrams.length);
    expect(page.states.every((state) => state === '1' || state === 'error')).toBe(true);
    expect(page.states.at(-1)).toBe('error');
    expect(page.errors.every((text) => text.startsWith("This diagram couldn't be drawn: "))).toBe(true);
    expect(page.lastParagraph).toBe('Still here.');
    expect(page.strayContainers).toBe(0);
  });

  it('keeps scripts, foreign objects, event attributes and outside references out of the drawings', async () => {
    expect(page.hacked).toBeNull();
    expect(page.diagramMarkup).not.toMatch(/<script|<foreignObject|\son[a-z]+=|javascript:|evil\.example|EvilFont|@import/i);
    const hrefs = await app.session.run<string[]>(`
      return [...document.querySelectorAll('.markdown-body .mermaid-diagram *')].flatMap((e) =>
        [...e.attributes].filter((a) => /href$/i.test(a.name)).map((a) => a.value));
    `);
    expect(hrefs.filter((href) => href !== '' && !href.startsWith('#') && !/^data:image\//i.test(href))).toEqual([]);
  });

  it('keeps the application’s own drawing settings against init directives', async () => {
    const labels = await app.session.run<{ htmlLabels: number; fonts: string[] }>(`
      const drawn = document.querySelectorAll('.markdown-body .mermaid-diagram');
      return {
        htmlLabels: document.querySelectorAll('.markdown-body .mermaid-diagram foreignObject').length,
        fonts: [...drawn].map((d) => getComputedStyle(d.querySelector('svg')).fontFamily),
      };
    `);
    expect(labels.htmlLabels).toBe(0);
    expect(labels.fonts.join(' ')).not.toContain('EvilFont');
  });
});

interface CodeSeen {
  className: string;
  finished: boolean;
  text: string;
}

/** Every code block under `root` (page-side), as the tests look at it. */
const codesSeen = (root: string) =>
  `[...${root}.querySelectorAll('.code-block code')].map((code) => ({ className: code.className, finished: code.dataset.hl === '1', text: code.textContent }))`;

/** The hostile blocks (those of one long line) and the ordinary ones, by language and whether they are coloured. */
function blocksSeen(codes: CodeSeen[]) {
  const lines = new Map(hostileFences);
  const hostile = (code: CodeSeen) => code.text.length > 1000;
  const seen = (code: CodeSeen) => {
    const language = /language-(\S+)/.exec(code.className)?.[1] ?? '';
    const written = hostile(code) ? lines.get(language) : ordinaryCode;
    return { language, finished: code.finished, coloured: code.className.split(' ').includes('hljs'), intact: code.text.replace(/\n$/, '') === written };
  };
  return { hostile: codes.filter(hostile).map(seen), ordinary: codes.filter((code) => !hostile(code)).map(seen) };
}

describe('code that takes too long to colour', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-slow-code-'));
  const file = join(folder, 'slow.md');
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, slowCodeDocument());
    app = await launchApp({ files: [file] });
    await app.session.setTimeouts(120_000);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('answers a key while it colours, leaves the hostile blocks plain and colours the ones beside them', async () => {
    await app.session.run(`${waitFor(`document.querySelector('.markdown-body h1')`)};`);
    await app.session.chord(Keys.control, 'k');
    const whenAnswered = blocksSeen(
      await app.session.run<CodeSeen[]>(`
        ${waitFor(`document.activeElement?.closest('[role=dialog][aria-label="Commands and sections"]')`)};
        return ${codesSeen("document.querySelector('.markdown-body')")};
      `),
    );
    expect(whenAnswered.hostile.filter((block) => !block.finished).length).toBeGreaterThan(0);
    await app.session.run(press('Escape'));

    const settled = blocksSeen(
      await app.session.run<CodeSeen[]>(`
        ${waitFor(`[...document.querySelectorAll('.markdown-body .code-block code')].every((code) => code.dataset.hl === '1')`, 90_000)};
        return ${codesSeen("document.querySelector('.markdown-body')")};
      `),
    );
    expect(settled.hostile).toEqual(hostileFences.map(([language]) => ({ language, finished: true, coloured: false, intact: true })));
    expect(settled.ordinary).toEqual(hostileFences.map(([language]) => ({ language, finished: true, coloured: true, intact: true })));
  });

  it('exports the ordinary blocks coloured and the hostile ones plain, without hanging', async () => {
    const { code, stderr } = await runProgram(['--export-html', 'slow.html', 'slow.md'], { cwd: folder, limitMs: 240_000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    const page = new DOMParser().parseFromString(readFileSync(join(folder, 'slow.html'), 'utf8'), 'text/html');
    const codes = [...page.querySelectorAll('.code-block code')].map((code) => ({ className: code.className, finished: true, text: code.textContent ?? '' }));
    const exported = blocksSeen(codes);
    expect(exported.hostile).toEqual(hostileFences.map(([language]) => ({ language, finished: true, coloured: false, intact: true })));
    expect(exported.ordinary).toEqual(hostileFences.map(([language]) => ({ language, finished: true, coloured: true, intact: true })));
  });
});

describe('a diagram too large to draw', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-large-diagram-'));
  const file = join(folder, 'mindmap.md');
  const children = Array.from({ length: 1000 }, (_, i) => `    child ${i}`);
  const text = [
    '# A thousand children',
    '',
    '```mermaid',
    'mindmap',
    '  root',
    ...children,
    '```',
    '',
    '```mermaid',
    'graph TD',
    '  A[Small] --> B[Drawn]',
    '```',
    '',
    'After.',
  ].join('\n');
  const palette = '[role=dialog][aria-label="Commands and sections"] input[role=combobox]';
  const note = "This diagram couldn't be drawn: it has 1001 items; at most 40 are drawn for this kind of diagram.";
  const blocksNow = `[...document.querySelectorAll('.markdown-body .mermaid-block')].map((b) => [b.dataset.rendered ?? null, b.querySelector('.mermaid-error')?.textContent ?? null])`;
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, text);
    app = await launchApp({ files: [file] });
    await app.session.run(`${waitFor(`document.querySelector('.markdown-body h1')`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows its source with a note while the window answers keys and draws the rest', async () => {
    await app.session.chord(Keys.control, 'k');
    await app.session.run(`${waitFor(`document.activeElement === document.querySelector('${palette}')`)};`);
    await app.session.chord(Keys.escape);
    const blocks = await app.session.run<[string | null, string | null][]>(`
      ${waitFor(`document.querySelector('.markdown-body .mermaid-block[data-rendered="1"]')`)};
      return ${blocksNow};
    `);
    expect(blocks).toEqual([
      ['error', note],
      ['1', null],
    ]);
    expect(await app.session.run<string>(`return document.querySelector('.markdown-body .mermaid-block .mermaid-source').textContent;`)).toContain('child 999');
  });

  it('shows the same note, without drawing, when the document is opened again', async () => {
    await app.session.chord(Keys.control, 'w');
    await app.session.run(`${waitFor(`!document.querySelector('.markdown-body .mermaid-block')`)};`);
    await app.session.chord(Keys.control, Keys.shift, 't');
    const blocks = await app.session.run<[string | null, string | null][]>(`
      ${waitFor(`document.querySelectorAll('.markdown-body .mermaid-block[data-rendered]').length === 2`)};
      return ${blocksNow};
    `);
    expect(blocks).toEqual([
      ['error', note],
      ['1', null],
    ]);
  });
});
