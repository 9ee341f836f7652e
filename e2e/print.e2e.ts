import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, runProgram, type RunningApp } from './app';
import { press, waitFor } from './page';
import { Keys } from './webdriver';

// Long enough that a render waits for a longer pause in typing and takes a while, and that
// the reader places only the screens around the view until it prints.
const paragraphs = Array.from({ length: 3000 }, (_, index) => `Paragraph ${index + 1} of the long document, with words enough to make it longer.`).join('\n\n');
const lastParagraph = 'Paragraph 3000 of the long document, with words enough to make it longer.';

// The print dialog stands in for a recorder of what the reader shows when it would open.
const recordPrinting = `
  window.__printed = null;
  window.print = () => (window.__printed = document.querySelector('.markdown-body').textContent);
`;

describe('printing', () => {
  let app: RunningApp;
  let folder: string;

  beforeAll(async () => {
    folder = fixtureFolder({ 'notes.md': `# Notes\n\n${paragraphs}\n\nFirst words.\n`, 'long.md': `# Long\n\n${paragraphs}\n` });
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
    expect(printed.trimEnd().endsWith(lastParagraph)).toBe(true);
  });

  it('prints a long document to its last paragraph from the command line', async () => {
    const { code, stderr } = await runProgram(['--print-pdf', 'long.pdf', 'long.md'], { cwd: folder, limitMs: 240000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    const lines = execFileSync('pdftotext', ['-layout', 'long.pdf', '-'], { cwd: folder, encoding: 'utf8' })
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line !== '');
    expect(lines.slice(-3).join(' ')).toContain(lastParagraph.slice(-30));
  }, 240000);
});
