import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, launchApp, type RunningApp } from './app';
import { press, toastTexts, waitFor } from './page';
import { Keys } from './webdriver';

function utf16be(text: string): Buffer {
  const little = Buffer.from(text, 'utf16le');
  for (let i = 0; i < little.length; i += 2) [little[i], little[i + 1]] = [little[i + 1], little[i]];
  return Buffer.concat([Buffer.from([0xfe, 0xff]), little]);
}

const files = {
  'windows.md': Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from('# Café\r\n\r\nLine one\r\nLine two\r\n')]),
  'wide.xml': utf16be('<?xml version="1.0"?>\n<note lang="fr">Déjà vu</note>\n'),
  'latin.xml': Buffer.concat([Buffer.from('<?xml version="1.0" encoding="ISO-8859-1"?>\r\n<p>caf'), Buffer.from([0xe9, 0x80]), Buffer.from('</p>\r\n')]),
};

describe('documents opened at launch', () => {
  const folder = fixtureFolder(files);
  const path = (name: string) => join(folder, name);
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: Object.keys(files).map(path) });
    await app.session.run(`return ${waitFor(`document.querySelectorAll('[role=tab]').length === 3`)}`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('left the launch list and set the timing marks', async () => {
    const seen = await app.session.run<{ launch: boolean; marks: string[] }>(`
      ${waitFor(`performance.getEntriesByName('nivra:file-read').length > 0`)};
      return { launch: '__NIVRA_LAUNCH__' in window, marks: performance.getEntriesByType('mark').map((mark) => mark.name) };
    `);
    expect(seen.launch).toBe(false);
    expect(seen.marks).toEqual(expect.arrayContaining(['nivra:paths-received', 'nivra:file-read', 'nivra:tab-opened']));
  });

  // An edit and its undoing, each saved, must leave exactly the bytes that were read:
  // decoding and encoding through the real save path are each other's inverse.
  it.each(Object.keys(files))('writes %s back byte for byte', async (name) => {
    await app.session.run(`
      [...document.querySelectorAll('[role=tab]')].find((tab) => tab.getAttribute('aria-label').startsWith(${JSON.stringify(name)})).click();
      ${waitFor(`document.title.includes(${JSON.stringify(name)})`)};
      if (!document.querySelector('.cm-content')) ${press('e', { ctrl: true })}
      ${waitFor(`document.querySelector('.cm-content')`)};
    `);
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
    await app.session.sendKeys('.cm-content', 'Z');
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    await app.session.run(waitFor(`!document.title.startsWith('• ')`));
    expect(readFileSync(path(name))).not.toEqual(files[name as keyof typeof files]);

    await app.session.sendKeys('.cm-content', '\uE003');
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    await app.session.run(waitFor(`!document.title.startsWith('• ')`));
    expect(readFileSync(path(name))).toEqual(files[name as keyof typeof files]);
  });
});

describe('a file the user never chose', () => {
  const folder = fixtureFolder({ 'secret.md': 'not opened in Nivra' });
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is refused with the message that says how to open it', async () => {
    const secret = join(folder, 'secret.md');
    const entry = { id: `path:${secret}`, name: 'secret.md', path: secret, openedAt: Date.now() };
    await app.session
      .run(
        `
      localStorage.setItem('nivra.recent.desktop.v1', JSON.stringify([${JSON.stringify(entry)}]));
      window.__stalePage = true;
      location.reload();
    `,
      )
      .catch(() => undefined);
    await eventually(() => app.session.run<boolean>(`return !window.__stalePage && !!window.__NIVRA_SHELL__`).catch(() => false));
    const toasts = await app.session.run<string[]>(`
      const row = ${waitFor(`document.querySelector('.recent .row')`)};
      row.click();
      return ${waitFor(`${toastTexts}.length > 0 && ${toastTexts}`)};
    `);
    expect(toasts).toContain('Nivra can only open files you chose. Use Open (Ctrl+O) to open “secret.md”.');
  });
});
