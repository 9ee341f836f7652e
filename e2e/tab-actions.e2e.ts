import { spawn, type ChildProcess } from 'node:child_process';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { pathToFileURL } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, launchApp, type RunningApp } from './app';
import { press, waitFor } from './page';
import { Keys } from './webdriver';

/** A file-manager service on the test's session bus that records what it is asked to show. */
async function startFileManager(): Promise<{ calls: { method: string; uris: string[] }[]; stop(): void }> {
  // The system's interpreter: it is the one the GObject bindings are installed for.
  const child: ChildProcess = spawn('/usr/bin/python3', [resolve(__dirname, 'fake-file-manager.py')], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const calls: { method: string; uris: string[] }[] = [];
  let ready = false;
  createInterface({ input: child.stdout! }).on('line', (line) => {
    if (line === 'ready') ready = true;
    else if (line.startsWith('{')) calls.push(JSON.parse(line));
  });
  if (!(await eventually(() => ready || child.exitCode !== null)) || !ready) {
    child.kill('SIGTERM');
    throw new Error('the fake file manager did not take its name on the session bus');
  }
  return { calls, stop: () => child.stdin!.end() };
}

const tabNames = `[...document.querySelectorAll('[role=tab]')].map((tab) => tab.getAttribute('aria-label'))`;

/** The tab of the clean document `name`: its accessible name is the bare name. */
function tabOf(name: string): string {
  return `[role=tab][aria-label="${name}"]`;
}

const longText = Array.from({ length: 40 }, (_, n) => `# Part ${n + 1}\n\n${'A line of reading text. '.repeat(30)}\n`).join('\n');

describe('the tab menu', () => {
  const folder = fixtureFolder({ 'a.md': '# A\n\nFirst.\n', 'b.md': '# B\n\nSecond.\n', 'long.md': longText });
  const path = (name: string) => join(folder, name);
  let app: RunningApp;
  let fileManager: Awaited<ReturnType<typeof startFileManager>>;

  /** Opens the menu of the tab of `name` with a real right click. */
  async function rightClickTab(name: string) {
    const tab = await app.session.findElement(tabOf(name));
    await app.session.actions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: { 'element-6066-11e4-a52e-4f735466cecf': tab }, x: 0, y: 0 },
          { type: 'pointerDown', button: 2 },
          { type: 'pointerUp', button: 2 },
        ],
      },
    ]);
    await app.session.run(waitFor(`document.querySelector('[role=menu][aria-label="Tab actions for ${name}"]')`));
  }

  function chooseItem(label: string): string {
    return `[...document.querySelectorAll('[role=menu] [role=menuitem]')].find((item) => item.textContent.trim().startsWith(${JSON.stringify(label)})).click();`;
  }

  beforeAll(async () => {
    fileManager = await startFileManager();
    app = await launchApp({ files: [path('a.md'), path('b.md'), path('long.md')] });
    await app.session.run(waitFor(`document.querySelectorAll('[role=tab]').length === 3`));
  });
  afterAll(async () => {
    await app?.close();
    fileManager?.stop();
  });

  it('“Show in file manager” asks the file manager to show the file, from Shift+F10 on the focused tab', async () => {
    await app.session.run(`
      document.querySelector('${tabOf('a.md')}').click();
      ${waitFor(`document.title.startsWith('a.md')`)};
      document.querySelector('${tabOf('a.md')}').focus();
    `);
    await app.session.chord(Keys.shift, Keys.f10);
    await app.session.run(`
      ${waitFor(`document.querySelector('[role=menu][aria-label="Tab actions for a.md"]')`)};
      ${chooseItem('Show in file manager')}
    `);
    expect(await eventually(() => fileManager.calls.length > 0)).toBe(true);
    expect(fileManager.calls).toEqual([{ method: 'ShowItems', uris: [pathToFileURL(path('a.md')).href] }]);
  });

  it('“Reopen closed tab” brings a closed file back where it was read', async () => {
    const section = await app.session.run<string>(`
      document.querySelector('${tabOf('long.md')}').click();
      const heading = ${waitFor(`[...document.querySelectorAll('.markdown-body h1')].find((h) => h.textContent === 'Part 25')`)};
      const scroller = document.querySelector('.reader-scroll');
      scroller.scrollTop += heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      return ${waitFor(`document.querySelector('.status .section')?.textContent === 'Part 25' && 'Part 25'`)};
    `);
    expect(section).toBe('Part 25');
    await app.session.run(`
      ${press('w', { ctrl: true })}
      ${waitFor(`document.querySelectorAll('[role=tab]').length === 2`)};
    `);

    await rightClickTab('a.md');
    await app.session.run(`
      ${chooseItem('Reopen closed tab')}
      ${waitFor(`document.title.startsWith('long.md') && [...document.querySelectorAll('.markdown-body h1')].length === 40`)};
    `);
    const seen = () =>
      app.session.execute<{ tabs: string[]; section: string; offset: number }>(`
        const heading = [...document.querySelectorAll('.markdown-body h1')].find((h) => h.textContent === 'Part 25');
        const scroller = document.querySelector('.reader-scroll');
        return {
          tabs: ${tabNames}.sort(),
          section: document.querySelector('.status .section')?.textContent,
          offset: Math.round(heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top),
        };
      `);
    await eventually(async () => (await seen()).section === 'Part 25');
    const back = await seen();
    expect(back.tabs).toEqual(['a.md', 'b.md', 'long.md']);
    expect(back.section).toBe('Part 25');
    expect(Math.abs(back.offset)).toBeLessThan(40);
  });

  it('“Close other tabs” from a right click leaves only that tab', async () => {
    await rightClickTab('b.md');
    const left = await app.session.run<string[]>(`
      ${chooseItem('Close other tabs')}
      ${waitFor(`document.querySelectorAll('[role=tab]').length === 1`)};
      return ${tabNames};
    `);
    expect(left).toEqual(['b.md']);
  });

  it('Ctrl+W closes the tabs one by one and Ctrl+Shift+T brings them back, newest first', async () => {
    await app.session.run(`
      document.querySelector('${tabOf('b.md')}').click();
      ${waitFor(`document.title.startsWith('b.md')`)};
    `);
    await app.session.chord(Keys.control, 'w');
    await app.session.run(waitFor(`document.querySelectorAll('[role=tab]').length === 0`));
    const reopened: string[] = [];
    for (let n = 1; n <= 3; n++) {
      await app.session.chord(Keys.control, Keys.shift, 't');
      const previous = JSON.stringify(reopened.at(-1) ?? 'Nivra');
      const title = await app.session.run<string>(`
        ${waitFor(`document.querySelectorAll('[role=tab]').length === ${n}`)};
        return ${waitFor(`document.title.replace(' – Nivra', '') !== ${previous} && document.title`)};
      `);
      reopened.push(title.replace(' – Nivra', ''));
    }
    // "Close other tabs" closed a.md, then long.md, before b.md went.
    expect(reopened).toEqual(['b.md', 'long.md', 'a.md']);
  });
});
