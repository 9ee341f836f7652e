// The shell's layout at real window sizes: whatever the tabs and the documents hold, the
// window never scrolls sideways, its bars stay whole, and only the parts meant to scroll do.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, PATIENCE_MS, type RunningApp } from './app';
import { clickButton, waitFor } from './page';

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

/** The program's shown top-level window, once the X server has it. */
function windowOf(app: RunningApp): string {
  return xdotool('search', '--sync', '--onlyvisible', '--pid', String(app.pid())).split('\n')[0];
}

/** Turns the real mouse wheel over a point of the page, with Shift held when asked. */
function wheelAt(app: RunningApp, point: { x: number; y: number }, button: '4' | '5', shift = false): void {
  // The view fills the window, so the page's coordinates are the window's.
  xdotool('mousemove', '--window', windowOf(app), String(Math.round(point.x)), String(Math.round(point.y)));
  if (shift) xdotool('keydown', 'shift');
  try {
    xdotool('click', '--repeat', '3', button);
  } finally {
    if (shift) xdotool('keyup', 'shift');
  }
}

async function resizeTo(app: RunningApp, width: number, height: number): Promise<void> {
  await app.session.setWindowRect({ width, height });
  await app.session.run(`${waitFor(`innerWidth === ${width} && innerHeight === ${height}`, PATIENCE_MS)};`);
}

/** Page-side: what of the shell sticks out of the window, and whether the page can scroll sideways. */
const overflowSeen = `(() => {
  const inside = (element) => {
    const box = element.getBoundingClientRect();
    return box.left >= 0 && box.right <= innerWidth && box.top >= 0 && box.bottom <= innerHeight;
  };
  const shown = (selector) => [...document.querySelectorAll(selector)].filter((element) => element.getClientRects().length > 0);
  const label = (element) => element.getAttribute('aria-label') || element.textContent.trim() || element.className;
  const page = document.scrollingElement;
  const shell = document.querySelector('.shell');
  return {
    page: page.scrollWidth - page.clientWidth,
    shell: shell.scrollWidth - shell.clientWidth,
    outside: shown('.topbar button, .tabrow .all-documents, .status, .reader-pane').filter((element) => !inside(element)).map(label),
  };
})()`;

const inWindow = { page: 0, shell: 0, outside: [] };

describe('thirteen tabs', () => {
  const names = Array.from({ length: 13 }, (_, i) => `chapter-${String(i + 1).padStart(2, '0')}-notes-on-the-long-road.md`);
  const folder = fixtureFolder(Object.fromEntries(names.map((name, i) => [name, `# Chapter ${i + 1}\n\nSome text of chapter ${i + 1}.\n`])));
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: names.map((name) => join(folder, name)) });
    await app.session.run(`
      ${waitFor(`document.querySelectorAll('[role=tab]').length === 13 && document.querySelector('.markdown-body h1')`, PATIENCE_MS)};
      // The last tab, the first to leave the strip as the window narrows.
      [...document.querySelectorAll('[role=tab]')].pop().click();
    `);
  });
  afterAll(async () => {
    await app?.close();
  });

  it.each([1280, 800, 600, 500])('at %i px keep the bars whole, the active tab in view, and the page from scrolling sideways', async (width) => {
    await resizeTo(app, width, 700);
    const seen = await app.session.run<{ layout: typeof inWindow; activeShown: boolean }>(`
      const strip = document.querySelector('[role=tablist]');
      const activeShown = () => {
        const view = strip.getBoundingClientRect();
        const tab = document.querySelector('[role=tab][aria-selected=true]').getBoundingClientRect();
        return tab.left >= view.left - 0.5 && tab.right <= view.right + 0.5;
      };
      ${waitFor('activeShown()', PATIENCE_MS)};
      return { layout: ${overflowSeen}, activeShown: activeShown() };
    `);
    expect(seen).toEqual({ layout: inWindow, activeShown: true });
  });

  it('scrolls the tab strip under the wheel, and keeps the newly active tab in view', async () => {
    await resizeTo(app, 800, 700);
    const strip = await app.session.run<{ x: number; y: number; end: number }>(`
      const strip = document.querySelector('[role=tablist]');
      strip.scrollLeft = 0;
      const box = strip.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2, end: strip.scrollWidth - strip.clientWidth };
    `);
    expect(strip.end).toBeGreaterThan(0);
    wheelAt(app, strip, '5');
    const down = await app.session.run<number>(
      `return ${waitFor(`document.querySelector('[role=tablist]').scrollLeft > 0 && document.querySelector('[role=tablist]').scrollLeft`, PATIENCE_MS)};`,
    );
    wheelAt(app, strip, '4');
    await app.session.run(`${waitFor(`document.querySelector('[role=tablist]').scrollLeft < ${down}`, PATIENCE_MS)};`);

    const activated = await app.session.run<{ first: boolean; layout: typeof inWindow }>(`
      const strip = document.querySelector('[role=tablist]');
      strip.scrollLeft = strip.scrollWidth;
      const first = document.querySelector('[role=tab]');
      first.click();
      ${waitFor(`first.getBoundingClientRect().left >= strip.getBoundingClientRect().left - 0.5`, PATIENCE_MS)};
      return { first: first.getAttribute('aria-selected') === 'true', layout: ${overflowSeen} };
    `);
    expect(activated).toEqual({ first: true, layout: inWindow });
  });
});

/** Page-side: whether the tree's search box lies in the window, and how far the page and the shell scrolled sideways. */
function treeSeen(view: string, search: string): string {
  return `(() => {
    const box = document.querySelector('${view} input[placeholder="${search}"]').getBoundingClientRect();
    return {
      search: box.left >= 0 && box.right <= innerWidth,
      layout: ${overflowSeen},
      pageScrolled: document.scrollingElement.scrollLeft,
      topBarLeft: document.querySelector('.topbar').getBoundingClientRect().left,
    };
  })()`;
}

describe.each([
  {
    kind: 'a JSON file with every node open',
    view: '.json-view',
    search: 'Search keys and values',
    file: () => ({ name: 'package-lock.json', text: readFileSync(resolve(__dirname, '../package-lock.json'), 'utf8') }),
    expand: true,
    // The packages' checksums are the long lines; they are drawn only once scrolled to.
    longRow: 'integrity',
    scrollTop: 24 * 200,
  },
  {
    kind: 'an XML file whose opening lines are long',
    view: '.xml-view',
    search: 'Search XML',
    // The shape of the system's MIME database: a comment of one long line before the root element.
    file: () => ({
      name: 'mime-types.xml',
      text:
        '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<!DOCTYPE mime-info [\n<!ELEMENT mime-info (mime-type)+>\n<!ELEMENT mime-type (#PCDATA)>\n]>\n' +
        `<!-- ${'The shared MIME database was created by merging several existing MIME databases. '.repeat(6)}-->\n` +
        `<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">\n<mime-type type="text/plain" comment="${'plain text document '.repeat(20)}"/>\n</mime-info>\n`,
    }),
    expand: false,
    longRow: 'merging several',
    scrollTop: 0,
  },
])('$kind', ({ view, search, file, expand, longRow, scrollTop }) => {
  let app: RunningApp;

  beforeAll(async () => {
    const { name, text } = file();
    const folder = fixtureFolder({ [name]: text });
    app = await launchApp({ files: [join(folder, name)] });
    await resizeTo(app, 800, 700);
    await app.session.run(`${waitFor(`document.querySelector('${view} [role=tree] [role=treeitem]')`, PATIENCE_MS)};`);
    if (expand) {
      await app.session.run(`
        const rows = document.querySelectorAll('${view} [role=treeitem]').length;
        ${clickButton(`${view} [role=toolbar]`, 'Expand all')}
        ${waitFor(`document.querySelectorAll('${view} [role=treeitem]').length > rows`, PATIENCE_MS)};
      `);
    }
    await app.session.run(`
      document.querySelector('${view} [role=tree]').scrollTop = ${scrollTop};
      ${waitFor(`[...document.querySelectorAll('${view} [role=treeitem]')].some((row) => row.textContent.includes('${longRow}'))`, PATIENCE_MS)};
    `);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('keeps the search box in the window, and the page from scrolling sideways', async () => {
    const seen = await app.session.run<{ search: boolean; layout: typeof inWindow; treeScrolls: boolean }>(`
      const tree = document.querySelector('${view} [role=tree]');
      const { search, layout } = ${treeSeen(view, search)};
      return { search, layout, treeScrolls: tree.scrollWidth > tree.clientWidth };
    `);
    expect(seen).toEqual({ search: true, layout: inWindow, treeScrolls: true });
  });

  it('moves only the tree under Shift and the wheel', async () => {
    const point = await app.session.run<{ x: number; y: number }>(`
      const box = document.querySelector('${view} [role=tree]').getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    `);
    wheelAt(app, point, '5', true);
    const seen = await app.session.run<{ pageScrolled: number; topBarLeft: number; layout: typeof inWindow }>(`
      ${waitFor(`document.querySelector('${view} [role=tree]').scrollLeft > 0`, PATIENCE_MS)};
      const { pageScrolled, topBarLeft, layout } = ${treeSeen(view, search)};
      return { pageScrolled, topBarLeft, layout };
    `);
    expect(seen).toEqual({ pageScrolled: 0, topBarLeft: 0, layout: inWindow });
  });
});
