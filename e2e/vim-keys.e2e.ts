import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

const ORIGINAL = '# Notes\n\nFirst line.\n';

describe('Vim keys in the editor', () => {
  const folder = fixtureFolder({ 'notes.md': ORIGINAL });
  const notes = join(folder, 'notes.md');
  let app: RunningApp;

  const firstLine = `document.querySelector('.editor-pane .cm-line')?.textContent`;
  const shownMode = `(document.querySelector('.status .vim-mode [aria-hidden=true]')?.textContent ?? null)`;
  const waitForMode = (mode: string) => app.session.run(waitFor(`${shownMode} === ${JSON.stringify(mode)}`));
  const press = (key: string) => app.session.chord(key);

  const toggleSetting = () =>
    app.session.run(`
      document.querySelector('[aria-controls="settings-panel"]').click();
      const control = ${waitFor(`[...document.querySelectorAll('#settings-panel [role=switch]')].find((c) => c.closest('label').textContent.includes('Vim keys in the editor'))`)};
      control.click();
      document.querySelector('[aria-controls="settings-panel"]').click();
      ${waitFor(`!document.getElementById('settings-panel')`)};
      document.querySelector('.editor-pane .cm-content').focus();
      ${waitFor(`document.activeElement?.matches('.editor-pane .cm-content')`)};
    `);

  beforeAll(async () => {
    app = await launchApp({ files: [notes] });
    await app.session.run(`
      ${waitFor(`document.querySelector('.markdown-body h1')`)};
      document.querySelector('#mode-edit').click();
      const content = ${waitFor(`document.querySelector('.editor-pane .cm-content')`)};
      content.focus();
      ${waitFor(`document.activeElement === content`)};
    `);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('are off at first: typing i inserts it and the status bar shows no mode', async () => {
    await app.session.type('i');
    expect(await app.session.run(`return ${waitFor(`${firstLine} === 'i# Notes' && ${firstLine}`)};`)).toBe('i# Notes');
    expect(await app.session.run(`return ${shownMode};`)).toBeNull();
    await press(Keys.backspace);
    await app.session.run(waitFor(`${firstLine} === '# Notes'`));
  });

  it('once on, i, text, Escape and :w Enter save the file, the status bar following the mode', async () => {
    await toggleSetting();
    await waitForMode('NORMAL');
    await app.session.type('i');
    await waitForMode('INSERT');
    await app.session.type('Vim was here. ');
    await press(Keys.escape);
    await waitForMode('NORMAL');
    await app.session.type(':w');
    await press(Keys.enter);
    const saved = await eventually(() => readFileSync(notes, 'utf8') !== ORIGINAL);
    expect(saved).toBe(true);
    expect(readFileSync(notes, 'utf8')).toBe(`Vim was here. ${ORIGINAL}`);
    await app.session.run(waitFor(`!document.title.startsWith('• ')`));
    expect(await app.session.run(`return ${shownMode};`)).toBe('NORMAL');
  });

  it('off again, live: keys type and the mode leaves the status bar', async () => {
    await toggleSetting();
    await app.session.run(waitFor(`${shownMode} === null`));
    await press(Keys.home);
    await app.session.type('i');
    expect(await app.session.run(`return ${waitFor(`${firstLine}.startsWith('i') && ${firstLine}`)};`)).toBe('iVim was here. # Notes');
  });
});
