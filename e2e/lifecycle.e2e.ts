import { readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { answerDialog, press, toastTexts, waitFor } from './page';
import { Keys } from './webdriver';

const bom = Buffer.from([0xef, 0xbb, 0xbf]);

describe('editing and saving', () => {
  const folder = fixtureFolder({
    'windows.md': Buffer.concat([bom, Buffer.from('# Windows\r\n\r\nBody\r\n')]),
    'clean.md': '# Clean\n\nOriginal text.\n',
    'dirty.md': '# Dirty\n\nOriginal text.\n',
  });
  const path = (name: string) => join(folder, name);
  let app: RunningApp;

  // Another program writes the file; its time moves on so the change is seen at once.
  function changeOnDisk(name: string, text: string) {
    writeFileSync(path(name), text);
    const later = new Date(Date.now() + 5000);
    utimesSync(path(name), later, later);
  }

  async function activate(name: string) {
    await app.session.run(`
      [...document.querySelectorAll('[role=tab]')].find((tab) => tab.getAttribute('aria-label').startsWith(${JSON.stringify(name)})).click();
      ${waitFor(`document.title.includes(${JSON.stringify(name)})`)};
    `);
  }

  async function editMode() {
    await app.session.run(`
      if (!document.querySelector('.cm-content')) ${press('e', { ctrl: true })}
      ${waitFor(`document.querySelector('.cm-content')`)};
    `);
  }

  beforeAll(async () => {
    writeFileSync(path('answers.json'), JSON.stringify([path('fresh')]));
    app = await launchApp({
      files: [path('windows.md'), path('clean.md'), path('dirty.md')],
      args: ['--dialog-answers', path('answers.json')],
    });
    await app.session.run(waitFor(`document.querySelectorAll('[role=tab]').length === 3`));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('saves an edit with Ctrl+S, keeping the byte-order mark and CRLF line endings', async () => {
    await activate('windows.md');
    await editMode();
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
    await app.session.sendKeys('.cm-content', 'Added line');
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    await app.session.run(waitFor(`!document.title.startsWith('• ')`));
    expect(readFileSync(path('windows.md'))).toEqual(Buffer.concat([bom, Buffer.from('# Windows\r\n\r\nBody\r\nAdded line')]));
  });

  it('reloads a clean document another program changed when the window gets focus', async () => {
    changeOnDisk('clean.md', '# Clean\n\nTheir new text.\n');
    const seen = await app.session.run<string[]>(`
      window.dispatchEvent(new Event('focus'));
      return ${waitFor(`${toastTexts}.some((text) => text.includes('changed on disk')) && ${toastTexts}`)};
    `);
    expect(seen).toContain('“clean.md” changed on disk and was reloaded.');
  });

  it('raises the banner for a dirty document and asks before overwriting', async () => {
    await activate('dirty.md');
    await editMode();
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
    await app.session.sendKeys('.cm-content', 'My edit');
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    changeOnDisk('dirty.md', '# Dirty\n\nTheir version.\n');
    const banner = await app.session.run<string>(`
      window.dispatchEvent(new Event('focus'));
      return ${waitFor(`document.querySelector('.banner.warning')?.textContent`)};
    `);
    expect(banner).toContain('“dirty.md” was changed by another program. You have unsaved edits here.');

    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    const title = await app.session.run<string>(`return ${waitFor(`document.querySelector('[role=alertdialog] #ask-title')?.textContent`)}`);
    expect(title).toBe('“dirty.md” changed on disk');
    await app.session.run(answerDialog('Cancel'));
    expect(readFileSync(path('dirty.md'), 'utf8')).toBe('# Dirty\n\nTheir version.\n');
  });

  it('closing a dirty tab asks, and “Don’t save” closes it without writing', async () => {
    await activate('dirty.md');
    const question = await app.session.run<string>(`
      ${press('w', { ctrl: true })}
      return ${waitFor(`document.querySelector('[role=alertdialog] #ask-title')?.textContent`)};
    `);
    expect(question).toBe('Save changes to “dirty.md”?');
    const tabs = await app.session.run<string[]>(`
      ${answerDialog('Don’t save')}
      ${waitFor(`document.querySelectorAll('[role=tab]').length === 2`)};
      return [...document.querySelectorAll('[role=tab]')].map((tab) => tab.getAttribute('aria-label'));
    `);
    expect(tabs.some((label) => label.startsWith('dirty.md'))).toBe(false);
    expect(readFileSync(path('dirty.md'), 'utf8')).toBe('# Dirty\n\nTheir version.\n');
  });

  it('saves a new document through the Save dialog under the typed name with an extension', async () => {
    await app.session.run(`
      ${press('n', { ctrl: true })}
      ${waitFor(`document.title.startsWith('Untitled.md') && document.querySelector('.cm-content')`)};
    `);
    await app.session.sendKeys('.cm-content', 'Fresh text');
    await app.session.run(waitFor(`document.title.startsWith('• Untitled.md')`));
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    const title = await app.session.run<string>(`return ${waitFor(`document.title === 'fresh.md – Nivra' && document.title`)}`);
    expect(title).toBe('fresh.md – Nivra');
    expect(readFileSync(path('fresh.md'), 'utf8')).toBe('Fresh text');
  });
});
