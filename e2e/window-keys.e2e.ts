// Keys typed on the keyboard, sent through the X server: WebDriver's keys go to the page
// directly, these reach it only when the window gives the web view keyboard focus.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, PATIENCE_MS, secondLaunch, type RunningApp } from './app';
import { waitFor } from './page';

const palette = '[role=dialog][aria-label="Commands and sections"]';

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

/** The program's shown top-level window, once the X server has it. */
function windowOf(app: RunningApp): string {
  return xdotool('search', '--sync', '--onlyvisible', '--pid', String(app.pid())).split('\n')[0];
}

async function launchReady(folder: string): Promise<RunningApp> {
  const app = await launchApp({ files: [join(folder, 'notes.md')] });
  await app.session.run(`${waitFor(`document.querySelector('.markdown-body h1')`, PATIENCE_MS)};`);
  return app;
}

// The window system hands the keyboard over on its own time; keys sent before then go elsewhere.
async function keyboardReaches(window: string): Promise<void> {
  const deadline = Date.now() + PATIENCE_MS;
  while (xdotool('getwindowfocus') !== window) {
    if (Date.now() > deadline) throw new Error('the window never got the keyboard');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function paletteOpens(app: RunningApp): Promise<boolean> {
  await keyboardReaches(windowOf(app));
  xdotool('key', 'ctrl+k');
  return app.session.run<boolean>(`return !!${waitFor(`document.querySelector('${palette}')`, PATIENCE_MS)};`);
}

describe('keys from the keyboard', () => {
  let app: RunningApp | undefined;
  const folder = fixtureFolder({ 'notes.md': '# Notes\n\nSome text.\n' });

  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  it('reach the page as soon as the window has the keyboard, without a click', async () => {
    app = await launchReady(folder);
    xdotool('windowfocus', '--sync', windowOf(app));
    expect(await paletteOpens(app)).toBe(true);
  }, 240000);

  it('reach the page once a second launch has brought the window forward', async () => {
    app = await launchReady(folder);
    expect(await secondLaunch([], folder)).toBe(0);
    expect(await paletteOpens(app)).toBe(true);
  }, 240000);

  it('after a click on an outline entry, go to the reader that shows it: Page Down reads on', async () => {
    const paragraphs = Array.from({ length: 120 }, (_, i) => `Paragraph ${i + 1} of the long part.`).join('\n\n');
    const long = fixtureFolder({ 'long.md': `# Top\n\n${paragraphs}\n\n## Middle\n\n${paragraphs}\n` });
    app = await launchApp({ files: [join(long, 'long.md')] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    const row = await app.session.run<{ x: number; y: number }>(`
      const row = ${waitFor(`[...document.querySelectorAll('.outline [role=treeitem]')].find((row) => row.textContent.trim() === 'Middle')`, PATIENCE_MS)};
      const box = row.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    `);
    const window = windowOf(app);
    xdotool('windowfocus', '--sync', window);
    await keyboardReaches(window);
    // The view fills the window, so the page's coordinates are the window's.
    xdotool('mousemove', '--window', window, String(Math.round(row.x)), String(Math.round(row.y)));
    xdotool('click', '1');
    const jumped = await app.session.run<number>(`
      const scroller = document.querySelector('.reader-scroll');
      const heading = document.querySelector('#h-middle');
      // The jump glides until the heading rests just below the top.
      ${waitFor(`Math.abs(heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 20) < 2`, PATIENCE_MS)};
      return scroller.scrollTop;
    `);
    xdotool('key', 'Next');
    const moved = await app.session.run<boolean>(`return !!${waitFor(`document.querySelector('.reader-scroll').scrollTop > ${jumped} + 200`, PATIENCE_MS)};`);
    expect(moved).toBe(true);
  }, 240000);

  // The editor's code loads on first need: the keys typed while it arrives are meant for it.
  it.each([
    ['Ctrl+E switches to Edit', 'ctrl+e'],
    ['Ctrl+Shift+E switches to Split', 'ctrl+shift+e'],
    ['Ctrl+N opens a new document', 'ctrl+n'],
  ])(
    'reach the editor as soon as %s, without a click',
    async (_name, keys) => {
      app = await launchReady(folder);
      const window = windowOf(app);
      xdotool('windowfocus', '--sync', window);
      await keyboardReaches(window);
      xdotool('key', keys);
      await app.session.run(`${waitFor(`document.querySelector('.editor-pane .cm-content')`, PATIENCE_MS)};`);
      xdotool('type', 'ZZZ');
      const line = await app.session.run<string>(
        `return ${waitFor(`document.querySelector('.editor-pane .cm-line')?.textContent.startsWith('ZZZ') && document.querySelector('.editor-pane .cm-line').textContent`, PATIENCE_MS)};`,
      );
      expect(line).toBe(keys === 'ctrl+n' ? 'ZZZ' : 'ZZZ# Notes');
    },
    240000,
  );
});
