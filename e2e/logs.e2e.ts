import { spawn } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { toastTexts, waitFor } from './page';
import { Keys } from './webdriver';

const f3 = '\uE033';
const view = '.reader-pane .large-text';
const scroller = `${view} .scroller`;
const findInput = '[role=search][aria-label="Find in document"] input';
const notice = '“app.log” is a log file: Nivra shows it read-only and never saves it.';
const atEnd = `(() => {
  const pane = document.querySelector('${scroller}');
  return pane.scrollTop >= pane.scrollHeight - pane.clientHeight - 2;
})()`;
const rowTexts = `[...document.querySelectorAll('${scroller} .row .text')].map((row) => row.textContent)`;
const marked = `(document.querySelector('${scroller} mark')?.textContent ?? null)`;
const markedRow = `(document.querySelector('${scroller} mark')?.closest('.text')?.textContent ?? null)`;
const counter = `(document.querySelector('[role=search][aria-label="Find in document"] .counter')?.textContent ?? null)`;

/** Another program appending numbered lines to the log, one every few tenths of a second. */
function appendLines(path: string, first: number, last: number): Promise<void> {
  const script = `for i in $(seq ${first} ${last}); do printf '12:01:%02d INFO appended line %s\\n' "$i" "$i" >> "$0"; sleep 0.2; done`;
  return new Promise((resolve, reject) => {
    const child = spawn('sh', ['-c', script, path], { stdio: 'ignore' });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`the appending program ended with ${code}`))));
  });
}

describe('a log file named on the command line', () => {
  // Errors on lines 5, 250 and 390 of 400: the later ones lie far outside the first screen.
  let log = '';
  for (let n = 1; n <= 400; n += 1) {
    const failed = n === 5 || n === 250 || n === 390;
    log += failed ? `12:00:00 ERROR request ${n} failed: connection reset\n` : `12:00:00 INFO request ${n} served in ${n % 17} ms\n`;
  }
  const folder = fixtureFolder({ 'app.log': log });
  const path = join(folder, 'app.log');
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [path] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens in the plain large-text view, read-only, with its lines numbered', async () => {
    const seen = await app.session.run<{ note: string; first: string; gutter: string; rendered: boolean; tab: string; read: string | null }>(`
      ${waitFor(`${rowTexts}.length > 0`)};
      return {
        note: document.querySelector('${view} .note').textContent,
        first: ${rowTexts}[0],
        gutter: document.querySelector('${scroller} .row .gutter').textContent,
        rendered: document.querySelector('.markdown-body') !== null,
        tab: document.querySelector('[role=tab][aria-selected=true] .name').textContent,
        read: document.querySelector('#mode-read').getAttribute('aria-checked'),
      };
    `);
    expect(seen).toEqual({
      note: 'Log file: shown as plain text, read-only. Long lines are split into pieces (↪).',
      first: '12:00:00 INFO request 1 served in 1 ms',
      gutter: '1',
      rendered: false,
      tab: 'app.log',
      read: 'true',
    });
  });

  it('changes nothing when typed into, and neither edit mode nor Ctrl+S writes it', async () => {
    const before = statSync(path).mtimeMs;
    await app.session.sendKeys(scroller, 'typed text');
    await app.session.run(`document.querySelector('#mode-edit').click();`);
    await app.session.sendKeys(scroller, `${Keys.control}s`);
    const seen = await app.session.run<{ toasts: string[]; editor: boolean; read: string | null; title: string; first: string }>(`
      const toasts = ${waitFor(`${toastTexts}.filter((text) => text === ${JSON.stringify(notice)}).length >= 2 && ${toastTexts}`)};
      // The keys may have scrolled the view; its first line is looked at from the top.
      document.querySelector('${scroller}').scrollTop = 0;
      ${waitFor(`document.querySelector('${scroller} .row[data-row="0"]')`)};
      return {
        toasts,
        editor: document.querySelector('.cm-content') !== null,
        read: document.querySelector('#mode-read').getAttribute('aria-checked'),
        title: document.title,
        first: ${rowTexts}[0],
      };
    `);
    expect(seen.toasts.filter((text) => text === notice)).toHaveLength(2);
    expect(seen.editor).toBe(false);
    expect(seen.read).toBe('true');
    expect(seen.title.startsWith('• ')).toBe(false);
    expect(seen.first).toBe('12:00:00 INFO request 1 served in 1 ms');
    expect(readFileSync(path, 'utf8')).toBe(log);
    expect(statSync(path).mtimeMs).toBe(before);
  });

  it('finds every match in the whole log and brings each into view', async () => {
    await app.session.sendKeys(scroller, `${Keys.control}f`);
    await app.session.run(`${waitFor(`document.activeElement === document.querySelector('${findInput}')`)};`);
    await app.session.type('error');
    const first = await app.session.run<{ counter: string; marked: string; row: string }>(`
      ${waitFor(`${counter} === '1 of 3' && ${marked} !== null`)};
      return { counter: ${counter}, marked: ${marked}, row: ${markedRow} };
    `);
    expect(first).toEqual({ counter: '1 of 3', marked: 'ERROR', row: '12:00:00 ERROR request 5 failed: connection reset' });
    await app.session.chord(Keys.enter);
    const second = await app.session.run<{ counter: string; row: string }>(`
      ${waitFor(`${counter} === '2 of 3' && ${markedRow}?.includes('request 250 ')`)};
      return { counter: ${counter}, row: ${markedRow} };
    `);
    expect(second).toEqual({ counter: '2 of 3', row: '12:00:00 ERROR request 250 failed: connection reset' });
    await app.session.chord(Keys.shift, f3);
    await app.session.run(`${waitFor(`${counter} === '1 of 3' && ${markedRow}?.includes('request 5 ')`)};`);
    await app.session.sendKeys(findInput, Keys.escape);
    await app.session.run(`${waitFor(`!document.querySelector('${findInput}') && document.activeElement === document.querySelector('${scroller}')`)};`);
  });

  it('follows the end as another program appends lines', async () => {
    await app.session.run(`document.querySelector('.status button.follow').click();`);
    await app.session.run(`
      ${waitFor(`document.querySelector('.status button.follow').getAttribute('aria-pressed') === 'true'`)};
      ${waitFor(atEnd)};
    `);
    await appendLines(path, 1, 10);
    // The log ends with a line break, so the view's last row is the empty line after it.
    const seen = await app.session.run<{ last: string; atEnd: boolean; gutter: string }>(`
      ${waitFor(`${rowTexts}.at(-2) === '12:01:10 INFO appended line 10'`)};
      const reached = ${waitFor(atEnd)};
      const gutters = [...document.querySelectorAll('${scroller} .row .gutter')];
      return { last: ${rowTexts}.at(-2), atEnd: reached, gutter: gutters.at(-2).textContent };
    `);
    expect(seen).toEqual({ last: '12:01:10 INFO appended line 10', atEnd: true, gutter: '410' });
  });
});
