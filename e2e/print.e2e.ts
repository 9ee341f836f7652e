import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { press, waitFor } from './page';
import { Keys } from './webdriver';

// Long enough that a render waits for a longer pause in typing and takes a while.
const paragraphs = Array.from({ length: 3000 }, (_, index) => `Paragraph ${index + 1} of the long document.`).join('\n\n');

// The print dialog stands in for a recorder of what the reader shows when it would open.
const recordPrinting = `
  window.__printed = null;
  window.print = () => (window.__printed = document.querySelector('.markdown-body').textContent);
`;

describe('printing', () => {
  let app: RunningApp;

  beforeAll(async () => {
    const folder = fixtureFolder({ 'notes.md': `# Notes\n\n${paragraphs}\n\nFirst words.\n`, 'long.md': `# Long\n\n${paragraphs}\n` });
    app = await launchApp({ files: [join(folder, 'notes.md'), join(folder, 'long.md')] });
    await app.session.run(waitFor(`document.querySelector('.markdown-body h1')?.textContent === 'Notes'`));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the words typed right before Ctrl+P', async () => {
    await app.session.chord(Keys.control, Keys.shift, 'e');
    await app.session.run(`${waitFor(`document.querySelector('.editor-pane .cm-content')`)}.focus(); ${recordPrinting}`);
    const tap = (value: string) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ];
    const withControl = (value: string) => [{ type: 'keyDown', value: Keys.control }, ...tap(value), { type: 'keyUp', value: Keys.control }];
    // One sequence of keys, so Ctrl+P follows the typing as closely as a person's would.
    await app.session.actions([
      { type: 'key', id: 'keyboard', actions: [...withControl(Keys.end), ...[...'Last words.'].flatMap(tap), ...withControl('p')] },
    ]);
    const printed = await app.session.run<string>(`return ${waitFor('window.__printed')};`);
    expect(printed).toContain('Last words.');
  });

  it('shows the tab switched to right before printing', async () => {
    const printed = await app.session.run<string>(`
      ${recordPrinting}
      [...document.querySelectorAll('[role=tab]')].find((tab) => tab.textContent.includes('long.md')).click();
      ${press('p', { ctrl: true })}
      return ${waitFor('window.__printed')};
    `);
    expect(printed).toContain('Paragraph 3000 of the long document.');
  });
});
