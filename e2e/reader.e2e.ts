import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, launchApp, secondLaunch, type RunningApp } from './app';
import { waitFor } from './page';

/** The colour of one pixel of a PNG, as "#rrggbb". */
function pixel(png: Buffer, x: number, y: number): string {
  const file = join(mkdtempSync(join(tmpdir(), 'nivra-shot-')), 'shot.png');
  writeFileSync(file, png);
  const text = execFileSync('convert', [file, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-'], { encoding: 'utf8' });
  const match = /#([0-9A-F]{6})/i.exec(text);
  if (!match) throw new Error(`no colour in ${text}`);
  return `#${match[1].toLowerCase()}`;
}

/** Starts the program on a fresh copy of the welcome document, once its heading is shown. */
async function launchWelcome(): Promise<RunningApp> {
  const welcome = join(mkdtempSync(join(tmpdir(), 'nivra-reader-')), 'welcome.md');
  copyFileSync(join(__dirname, 'fixtures/welcome.md'), welcome);
  const app = await launchApp({ files: [welcome] });
  await app.session.run(waitFor(`document.querySelector('.markdown-body h1')`));
  return app;
}

describe('reading a Markdown document', () => {
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchWelcome();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the rendered headings with their ids, the tab, the word count and the title', async () => {
    const seen = await app.session.run<{ headings: string[][]; tabs: (string | null)[]; words: string | undefined }>(`
      return {
        headings: [...document.querySelectorAll('.markdown-body :is(h1, h2, h3)')].map((h) => [h.localName, h.id, h.textContent]),
        tabs: [...document.querySelectorAll('[role=tab]')].map((tab) => tab.getAttribute('aria-label')),
        words: [...document.querySelectorAll('.status span')].map((span) => span.textContent.trim()).find((text) => / words?$/.test(text)),
      };
    `);
    expect(seen.headings).toEqual([
      ['h1', 'h-field-notes', 'Field notes'],
      ['h2', 'h-reading-comfortably', 'Reading comfortably'],
      ['h3', 'h-links-and-footnotes', 'Links and footnotes'],
      ['h2', 'h-tables', 'Tables'],
      ['h2', 'h-code', 'Code'],
      ['h2', 'h-task-lists', 'Task lists'],
      ['h2', 'h-images', 'Images'],
    ]);
    expect(seen.tabs).toEqual(['welcome.md']);
    expect(seen.words).toBe('122 words');
    expect(await app.session.title()).toBe('welcome.md – Nivra');
  });

  it('holds a remote image back with its placeholder and the banner, and shows a missing local one as a placeholder', async () => {
    const seen = await app.session.run<{ placeholders: string[]; banner: string | undefined }>(`
      ${waitFor(`document.querySelector('.img-placeholder:not(.remote-placeholder)')`)};
      return {
        placeholders: [...document.querySelectorAll('.markdown-body .img-placeholder')].map((span) => span.textContent),
        banner: [...document.querySelectorAll('[role=status]')].map((banner) => banner.textContent.trim()).find((text) => text.includes('internet')),
      };
    `);
    expect(seen.placeholders).toEqual(['Image from the internet: Team photo', 'Image: Diagram of the flow']);
    expect(seen.banner).toContain('An image from the internet is hidden. Loading it lets that website know you opened this document.');
  });

  it('jumps to a section from an in-document link', async () => {
    const flashed = await app.session.run<string | null>(`
      document.querySelector('.markdown-body a[href="#tables"]').click();
      return document.querySelector('.markdown-body .flash-target')?.id ?? null;
    `);
    expect(flashed).toBe('h-tables');
  });

  it('ticking a task box marks the document unsaved and re-renders the box', async () => {
    const seen = await app.session.run<{ checked: boolean; tab: string | null }>(`
      document.querySelector('.markdown-body .task-checkbox[data-task-line="42"]').click();
      ${waitFor(`document.title.startsWith('•')`)};
      // The box is drawn again from the changed text once its render is in.
      ${waitFor(`document.querySelector('.markdown-body .task-checkbox[data-task-line="42"]')?.checked`)};
      return {
        checked: document.querySelector('.markdown-body .task-checkbox[data-task-line="42"]').checked,
        tab: document.querySelector('[role=tab]').getAttribute('aria-label'),
      };
    `);
    expect(seen).toEqual({ checked: true, tab: 'welcome.md, unsaved changes' });
    expect(await app.session.title()).toBe('• welcome.md – Nivra');
  });
});

describe('another document’s content still on screen while the active one renders', () => {
  // Long enough that its render arrives well after it becomes the active tab.
  const big = ['# Big', '', ...Array.from({ length: 60000 }, (_, i) => `Paragraph ${i} of a long document, written to take a while to render.\n`)].join('\n');
  const folder = fixtureFolder({
    'first.md': '# First\n\n- [ ] a task\n\n[the other one](other.md)\n',
    'big.md': big,
    'other.md': '# Other\n',
  });
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [join(folder, 'first.md')] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is inert: a task box or a link there acts on nothing until the render is in', async () => {
    await app.session.run(`
      ${waitFor(`document.querySelector('.markdown-body .task-checkbox') && document.querySelector('.markdown-body a[href="other.md"]')`)};
    `);
    const [seen] = await Promise.all([
      app.session.run<{ inert: boolean; tabs: string[] }>(`
        const tab = (name) => [...document.querySelectorAll('[role=tab]')].find((t) => t.getAttribute('aria-label').startsWith(name));
        // Looked at as soon as the tab is selected, before any later task (the render's
        // arrival among them) can run, so a busy machine cannot let the moment pass.
        const inert = await new Promise((resolve) => {
          const look = () => {
            if (tab('big.md')?.getAttribute('aria-selected') !== 'true') return false;
            const [box, link] = [document.querySelector('.markdown-body .task-checkbox'), document.querySelector('.markdown-body a[href="other.md"]')];
            resolve(box?.isConnected && document.querySelector('.markdown-body').inert);
            box?.click();
            link?.click();
            return true;
          };
          const observer = new MutationObserver(() => look() && observer.disconnect());
          observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-selected'] });
          if (look()) observer.disconnect();
        });
        // Had the link been followed, the other document would be shown instead.
        ${waitFor(`['Big', 'Other'].includes(document.querySelector('.markdown-body h1')?.textContent)`)};
        return { inert, tabs: [...document.querySelectorAll('[role=tab]')].map((t) => t.getAttribute('aria-label')) };
      `),
      secondLaunch([join(folder, 'big.md')], folder),
    ]);
    expect(seen).toEqual({ inert: true, tabs: ['first.md', 'big.md'] });
  });
});

// A launch of its own: a document left unsaved by another test would have its recovery
// question cover the page after the reload.
describe('the stored theme', () => {
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchWelcome();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is in place before the first paint', async () => {
    await app.session.run(`
      localStorage.setItem('nivra.settings.v1', JSON.stringify({ theme: 'dark' }));
      window.__stalePage = true;
      setTimeout(() => location.reload(), 50);
    `);
    let attribute: string | null = null;
    // The page reloads under the script, which may then fail; later attempts run on the new page.
    await eventually(async () => {
      attribute = await app.session
        .run<string | null>(
          `
          if (window.__stalePage || !window.__NIVRA_SHELL__ || document.readyState !== 'complete') return null;
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 100)));
          return document.documentElement.dataset.theme ?? null;
        `,
        )
        .catch(() => null);
      return attribute !== null;
    });
    expect(attribute).toBe('dark');
    // The launch file opens again on the new page, on the dark palette's paper.
    await app.session.run(waitFor(`document.querySelector('.markdown-body h1')`));
    expect(pixel(await app.session.screenshot(), 1200, 500)).toBe('#181c22');
  });
});
