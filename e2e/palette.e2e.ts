import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

const palette = '[role=dialog][aria-label="Commands and sections"]';
const input = `${palette} input[role=combobox]`;

describe('the command palette and the shortcuts dialog', () => {
  const folder = fixtureFolder({ 'welcome.md': readFileSync(join(__dirname, 'fixtures/welcome.md')) });
  const path = (name: string) => join(folder, name);
  let app: RunningApp;

  async function openPalette() {
    await app.session.chord(Keys.control, 'k');
    await app.session.run(`${waitFor(`document.activeElement === document.querySelector('${input}')`)};`);
  }

  beforeAll(async () => {
    writeFileSync(path('answers.json'), JSON.stringify([path('copy')]));
    app = await launchApp({ files: [path('welcome.md')], args: ['--dialog-answers', path('answers.json')] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    await app.session.run(`${waitFor(`document.querySelector('.markdown-body h2')`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('goes to a section typed in part, scrolling the reader to it', async () => {
    await openPalette();
    await app.session.type('tabl');
    const first = await app.session.run<string>(
      `return ${waitFor(`document.querySelector('${palette} [role=option][aria-selected=true] .label')?.textContent === 'Tables' && 'Tables'`)};`,
    );
    expect(first).toBe('Tables');
    await app.session.chord(Keys.enter);
    const seen = await app.session.run<{ flashed: string; scrolled: boolean; open: boolean }>(`
      const flashed = ${waitFor(`document.querySelector('.markdown-body .flash-target')?.id`)};
      ${waitFor(`document.querySelector('.reader-scroll').scrollTop > 0`)};
      return { flashed, scrolled: true, open: !!document.querySelector('${palette}') };
    `);
    expect(seen).toEqual({ flashed: 'h-tables', scrolled: true, open: false });
  });

  it('runs Save as from "> save as"', async () => {
    await openPalette();
    await app.session.type('> save as');
    await app.session.run(`${waitFor(`document.querySelector('${palette} [role=option][aria-selected=true] .label')?.textContent === 'Save as…'`)};`);
    await app.session.chord(Keys.enter);
    const title = await app.session.run<string>(`return ${waitFor(`document.title === 'copy.md – Nivra' && document.title`)};`);
    expect(title).toBe('copy.md – Nivra');
    expect(readFileSync(path('copy.md'), 'utf8')).toBe(readFileSync(path('welcome.md'), 'utf8'));
  });

  it('Escape closes the palette and gives focus back', async () => {
    await app.session.run(`document.querySelector('#mode-read').focus();`);
    await openPalette();
    await app.session.chord(Keys.escape);
    const back = await app.session.run<string>(`
      ${waitFor(`!document.querySelector('${palette}')`)};
      return document.activeElement.id;
    `);
    expect(back).toBe('mode-read');
  });

  it('"?" opens the keyboard shortcuts', async () => {
    await app.session.run(`document.activeElement.blur();`);
    await app.session.type('?');
    const sections = await app.session.run<string[]>(`
      ${waitFor(`document.querySelector('#shortcuts-title')?.textContent === 'Keyboard shortcuts'`)};
      return [...document.querySelectorAll('[aria-labelledby=shortcuts-title] h3')].map((heading) => heading.textContent);
    `);
    expect(sections).toEqual(['Files', 'Tabs', 'Reading', 'Editing']);
    await app.session.chord(Keys.escape);
    await app.session.run(`${waitFor(`!document.querySelector('#shortcuts-title')`)};`);
  });
});
