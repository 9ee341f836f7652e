import { spawn } from 'node:child_process';
import { appendFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { afterFrames, toastTexts, waitFor } from './page';
import { Keys } from './webdriver';

const palette = '[role=dialog][aria-label="Commands and sections"]';
const toggle = '.status button.follow';
const scroller = '.reader-pane .reader-scroll';
const atEnd = `(() => {
  const pane = document.querySelector('${scroller}');
  return pane.scrollTop >= pane.scrollHeight - pane.clientHeight - 2;
})()`;
const shows = (text: string) => `document.querySelector('.markdown-body').textContent.includes(${JSON.stringify(text)})`;

/** Another program appending numbered entries to the file, one every few tenths of a second. */
function appendEntries(path: string, first: number, last: number): Promise<void> {
  const script = `for i in $(seq ${first} ${last}); do printf 'Entry %s: the tool wrote another line of its transcript.\\n\\n' "$i" >> "$0"; sleep 0.3; done`;
  return new Promise((resolve, reject) => {
    const child = spawn('sh', ['-c', script, path], { stdio: 'ignore' });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`the appending program ended with ${code}`))));
  });
}

describe('following the end of a file that grows', () => {
  let opening = '# Transcript\n\n';
  for (let n = 1; n <= 80; n += 1) opening += `Opening line ${n} of the transcript, long enough to be read.\n\n`;
  const folder = fixtureFolder({ 'transcript.md': opening });
  const path = join(folder, 'transcript.md');
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [path] });
    await app.session.run(`${waitFor(shows('Opening line 80'))};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is a command of the palette and a pressed toggle in the status bar, and says so', async () => {
    await app.session.chord(Keys.control, 'k');
    await app.session.run(`${waitFor(`document.activeElement === document.querySelector('${palette} input[role=combobox]')`)};`);
    await app.session.type('Follow the end');
    await app.session.run(`${waitFor(`document.querySelector('${palette} [role=option][aria-selected=true] .label')?.textContent === 'Follow the end'`)};`);
    await app.session.chord(Keys.enter);
    const seen = await app.session.run<{ pressed: string; name: string; toasts: string[] }>(`
      const button = document.querySelector('${toggle}');
      ${waitFor(`document.querySelector('${toggle}').getAttribute('aria-pressed') === 'true'`)};
      const toasts = ${waitFor(`${toastTexts}.some((text) => text.startsWith('Following the end')) && ${toastTexts}`)};
      return { pressed: button.getAttribute('aria-pressed'), name: button.textContent.trim(), toasts };
    `);
    expect(seen.pressed).toBe('true');
    expect(seen.name).toBe('Follow the end');
    expect(seen.toasts).toContain('Following the end of “transcript.md”.');
    await app.session.run(`${waitFor(atEnd)};`);
  });

  it('stays at the end while another program appends lines', async () => {
    await appendEntries(path, 1, 12);
    const seen = await app.session.run<{ pressed: string; atEnd: boolean }>(`
      ${waitFor(shows('Entry 12:'))};
      const reached = ${waitFor(atEnd)};
      return { pressed: document.querySelector('${toggle}').getAttribute('aria-pressed'), atEnd: reached };
    `);
    expect(seen).toEqual({ pressed: 'true', atEnd: true });
  });

  it('shows a followed file growing five times without a toast', async () => {
    await app.session.run(`
      window.__toasts = [];
      new MutationObserver(() => {
        for (const toast of document.querySelectorAll('.toast')) {
          const text = toast.textContent.trim();
          if (!window.__toasts.includes(text)) window.__toasts.push(text);
        }
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    `);
    for (let n = 101; n <= 105; n += 1) {
      appendFileSync(path, `Entry ${n}: the tool wrote another line of its transcript.\n\n`);
      // The new block is marked once it is placed, in the same pass that would tell its count.
      await app.session.run(`
        ${waitFor(`[...document.querySelectorAll('.markdown-body .changed-on-disk')].some((block) => block.textContent.includes('Entry ${n}:'))`)};
        ${afterFrames}
      `);
    }
    const toasts = await app.session.run<string[]>('return window.__toasts;');
    expect(toasts.filter((text) => /change/.test(text))).toEqual([]);
  });

  it('ends when the user scrolls up, and the view then stays where they put it', async () => {
    await app.session.sendKeys(scroller, Keys.pageUp);
    const toasts = await app.session.run<string[]>(`
      ${waitFor(`document.querySelector('${toggle}').getAttribute('aria-pressed') === 'false'`)};
      return ${waitFor(`${toastTexts}.some((text) => text.startsWith('Stopped')) && ${toastTexts}`)};
    `);
    expect(toasts).toContain('Stopped following the end of “transcript.md”.');
    // The page key may scroll smoothly: the position is read once it has stopped moving.
    const before = await app.session.run<number>(`
      const pane = document.querySelector('${scroller}');
      for (let last = -1; ; await new Promise((r) => setTimeout(r, 250))) {
        if (pane.scrollTop === last) return last;
        last = pane.scrollTop;
      }
    `);
    await appendEntries(path, 13, 16);
    const after = await app.session.run<{ top: number; atEnd: boolean }>(`
      ${waitFor(shows('Entry 16:'))};
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { top: document.querySelector('${scroller}').scrollTop, atEnd: ${atEnd} };
    `);
    expect(after.atEnd).toBe(false);
    expect(Math.abs(after.top - before)).toBeLessThan(50);
  });
});

describe('a file read while its writer is in the middle of a character or a line break', () => {
  const euro = Buffer.from('€');
  // The first line shows UTF-8 beyond ASCII, so the cut byte can only be a character being written.
  const folder = fixtureFolder({ 'live.md': Buffer.concat([Buffer.from('# Prices at the Café\r\n\r\nCoffee: 7 '), euro.subarray(0, 1)]) });
  const path = join(folder, 'live.md');
  const status = `document.querySelector('.status').textContent.replace(/\\s+/g, ' ')`;
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [path] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('stays UTF-8 in one line-ending style as the character and the break are finished', async () => {
    const first = await app.session.run<string>(`
      ${waitFor(shows('Coffee: 7'))};
      return ${status};
    `);
    expect(first).toContain('Encoding:UTF-8');
    expect(first).not.toContain('Windows-1252');
    // The rest of the character, then a line whose CR LF pair is cut between two writes.
    appendFileSync(path, Buffer.concat([euro.subarray(1), Buffer.from('\r\nTea: 3 €\r')]));
    await app.session.run(`${waitFor(shows('Tea: 3 €'))};`);
    appendFileSync(path, '\nWater: free\r\n');
    const last = await app.session.run<{ text: string; status: string }>(`
      ${waitFor(shows('Water: free'))};
      return { text: document.querySelector('.markdown-body').textContent, status: ${status} };
    `);
    expect(last.text).toContain('Coffee: 7 €');
    expect(last.status).toContain('Line endings:CRLF Encoding:UTF-8');
    expect(last.status).not.toContain('mixes styles');

    await app.session.run(`
      document.querySelector('#mode-edit').click();
      ${waitFor(`document.querySelector('.cm-content')`)};
    `);
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}Milk: 1 €`);
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    const toasts = await app.session.run<string[]>(`return ${waitFor(`${toastTexts}.some((text) => text.startsWith('Saved')) && ${toastTexts}`)};`);
    expect(toasts).toContain('Saved “live.md”.');
  });
});
