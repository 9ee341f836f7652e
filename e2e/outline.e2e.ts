import { copyFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

/** The outline rows on screen, inside `scope`, as "level text". */
function rows(scope: string): string {
  return `[...document.querySelectorAll('${scope} [role=treeitem]')].map((row) => row.getAttribute('aria-level') + ' ' + row.querySelector('.text').textContent)`;
}

/** Clicks the outline row with this text inside `scope`. */
function clickRow(scope: string, text: string): string {
  return `[...document.querySelectorAll('${scope} [role=treeitem]')].find((row) => row.querySelector('.text').textContent === ${JSON.stringify(text)}).click();`;
}

const pane = 'main .outline';
const drawer = '[role=dialog] .outline';

describe('the outline pane and the narrow-window drawer', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-outline-'));
  const welcome = join(folder, 'welcome.md');
  let app: RunningApp;

  beforeAll(async () => {
    copyFileSync(join(__dirname, 'fixtures/welcome.md'), welcome);
    app = await launchApp({ files: [welcome] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    await app.session.run(`${waitFor(`document.querySelector('${pane} [role=treeitem]')`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('lists the document’s headings as a tree', async () => {
    expect(await app.session.run<string[]>(`return ${rows(pane)};`)).toEqual([
      '1 Field notes',
      '2 Reading comfortably',
      '3 Links and footnotes',
      '2 Tables',
      '2 Code',
      '2 Task lists',
      '2 Images',
    ]);
  });

  it('scrolls the reader to an entry when it is clicked, and then marks it as the current section', async () => {
    const seen = await app.session.run<{ flashed: string; current: string; section: string; scrolled: boolean }>(`
      ${clickRow(pane, 'Tables')}
      const flashed = ${waitFor(`document.querySelector('.markdown-body .flash-target')?.id`)};
      const current = ${waitFor(`document.querySelector('${pane} [aria-current=location] .text')?.textContent === 'Tables' && 'Tables'`)};
      return {
        flashed,
        current,
        section: document.querySelector('.status .section')?.textContent ?? '',
        scrolled: document.querySelector('.reader-scroll').scrollTop > 0,
      };
    `);
    expect(seen).toEqual({ flashed: 'h-tables', current: 'Tables', section: 'Tables', scrolled: true });
  });

  it('in a narrow window opens the contents as a drawer with Alt+O and closes it when an entry is chosen', async () => {
    await app.session.setWindowRect({ width: 700, height: 840 });
    await app.session.run(`${waitFor(`innerWidth <= 760 && !document.querySelector('${pane}')`)};`);
    await app.session.chord(Keys.alt, 'o');
    const listed = await app.session.run<string[]>(`
      ${waitFor(`document.querySelector('${drawer} [role=treeitem]')`)};
      return ${rows(drawer)};
    `);
    expect(listed).toHaveLength(7);

    const seen = await app.session.run<{ open: boolean; flashed: string }>(`
      document.querySelector('.markdown-body .flash-target')?.classList.remove('flash-target');
      ${clickRow(drawer, 'Code')}
      const flashed = ${waitFor(`document.querySelector('.markdown-body .flash-target')?.id`)};
      return { open: !!document.querySelector('${drawer}'), flashed };
    `);
    expect(seen).toEqual({ open: false, flashed: 'h-code' });
  });

  it('Escape first clears the drawer’s filter, then closes the drawer', async () => {
    await app.session.chord(Keys.alt, 'o');
    await app.session.run(`${waitFor(`document.activeElement?.matches('${drawer} input')`)};`);
    await app.session.type('link');
    const filtered = await app.session.run<string[]>(`
      ${waitFor(`document.querySelectorAll('${drawer} [role=treeitem]').length === 3`)};
      return ${rows(drawer)};
    `);
    expect(filtered).toEqual(['1 Field notes', '2 Reading comfortably', '3 Links and footnotes']);
    await app.session.chord(Keys.escape);
    const cleared = await app.session.run<{ filter: string; rows: number }>(`
      ${waitFor(`document.querySelectorAll('${drawer} [role=treeitem]').length === 7`)};
      return { filter: document.querySelector('${drawer} input').value, rows: document.querySelectorAll('${drawer} [role=treeitem]').length };
    `);
    expect(cleared).toEqual({ filter: '', rows: 7 });
    await app.session.chord(Keys.escape);
    expect(await app.session.run<boolean>(`${waitFor(`!document.querySelector('${drawer}')`)}; return true;`)).toBe(true);
  });

  it('closes the drawer when the window widens, and shows the pane again', async () => {
    await app.session.chord(Keys.alt, 'o');
    await app.session.run(`${waitFor(`document.querySelector('${drawer}')`)};`);
    await app.session.setWindowRect({ width: 1280, height: 840 });
    const seen = await app.session.run<{ drawer: boolean; pane: boolean }>(`
      ${waitFor(`innerWidth > 760 && document.querySelector('${pane}')`)};
      return { drawer: !!document.querySelector('${drawer}'), pane: !!document.querySelector('${pane}') };
    `);
    expect(seen).toEqual({ drawer: false, pane: true });
  });
});
