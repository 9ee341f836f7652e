import { copyFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { afterFrames, waitFor } from './page';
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

describe('the current section at the end of a document', () => {
  // A changelog, newest first: the last two sections are too short to reach the top of the view.
  const changes = Array.from({ length: 60 }, (_, i) => `- Change ${i + 1}`).join('\n');
  const folder = fixtureFolder({
    'CHANGELOG.md': `# Changelog\n\n## Version 3.0\n\n${changes}\n\n## Version 2.0\n\n- A fix\n- Another fix\n\n## Version 1.0\n\n- First release\n`,
  });
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [join(folder, 'CHANGELOG.md')] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    await app.session.run(`${waitFor(`document.querySelector('${pane} [role=treeitem]') && document.querySelector('#h-version-10')`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  /** Once the reader has come to rest at its end and reported it: the current section, and which headings are on screen. */
  const atEnd = `
    const scroller = document.querySelector('.reader-scroll');
    ${waitFor(`scroller.scrollTop > 0 && scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1`)};
    ${afterFrames}
    const view = scroller.getBoundingClientRect();
    const onScreen = [...document.querySelectorAll('.markdown-body h2')]
      .filter((heading) => heading.getBoundingClientRect().top >= view.top && heading.getBoundingClientRect().bottom <= view.bottom)
      .map((heading) => heading.textContent);
    return {
      outline: document.querySelector('${pane} [aria-current=location] .text')?.textContent ?? null,
      status: document.querySelector('.status .section')?.textContent ?? null,
      onScreen,
    };
  `;

  it('at End is the last heading on screen, not the one above the view’s top', async () => {
    await app.session.run(`document.querySelector('.reader-scroll').focus();`);
    await app.session.chord(Keys.end);
    const seen = await app.session.run<{ outline: string; status: string; onScreen: string[] }>(atEnd);
    expect(seen).toEqual({ outline: 'Version 1.0', status: 'Version 1.0', onScreen: ['Version 2.0', 'Version 1.0'] });
  });

  it.each([
    ['from the top', true],
    ['already at the end', false],
  ])('after a jump %s to a short section near the end is the one jumped to', async (_name, fromTop) => {
    const seen = await app.session.run<{ outline: string; status: string; onScreen: string[] }>(`
      document.querySelector('.markdown-body .flash-target')?.classList.remove('flash-target');
      if (${fromTop}) {
        document.querySelector('.reader-scroll').scrollTop = 0;
        ${waitFor(`document.querySelector('.status .section')?.textContent === 'Changelog'`)};
      }
      ${clickRow(pane, 'Version 2.0')}
      ${waitFor(`document.querySelector('.markdown-body .flash-target')?.id === 'h-version-20'`)};
      ${atEnd}
    `);
    expect(seen).toEqual({ outline: 'Version 2.0', status: 'Version 2.0', onScreen: ['Version 2.0', 'Version 1.0'] });
  });
});
