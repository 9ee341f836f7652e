// How the window looks and answers, with a window manager and real X input: where the
// reader's focus ring shows, where its task boxes sit, and how soon About shows the licences.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, PATIENCE_MS, type RunningApp } from './app';
import { waitFor } from './page';

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

function windowOf(app: RunningApp): string {
  return xdotool('search', '--sync', '--onlyvisible', '--pid', String(app.pid())).split('\n')[0];
}

async function keyboardReaches(window: string): Promise<void> {
  const deadline = Date.now() + PATIENCE_MS;
  while (xdotool('getwindowfocus') !== window) {
    if (Date.now() > deadline) throw new Error('the window never got the keyboard');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const paragraphs = Array.from({ length: 60 }, (_, i) => `Paragraph ${i + 1} of the text.`).join('\n\n');
const folder = fixtureFolder({
  'notes.md': `# Notes\n\nSome text to click on.\n\n- [ ] first task\n- [x] second task\n\n${paragraphs}\n`,
});

let manager: ChildProcess | undefined;
let app: RunningApp | undefined;

beforeAll(() => {
  manager = spawn('openbox', [], { stdio: 'ignore' });
});

afterAll(() => {
  manager?.kill();
});

afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function launchReady(): Promise<{ app: RunningApp; window: string }> {
  const running = await launchApp({ files: [join(folder, 'notes.md')] });
  await running.session.setWindowRect({ width: 1100, height: 800 });
  // The document takes the keyboard once it is on screen.
  await running.session.run(`${waitFor(`document.activeElement?.matches('.reader-scroll') && document.querySelector('.markdown-body h1')`, PATIENCE_MS)};`);
  const window = windowOf(running);
  xdotool('windowfocus', '--sync', window);
  await keyboardReaches(window);
  return { app: running, window };
}

/** What holds focus, and whether it is drawn with a ring. */
const focusSeen = `
  const focused = document.activeElement;
  return { reader: focused.matches('.reader-scroll'), ring: getComputedStyle(focused).outlineStyle !== 'none' };
`;

describe('the reader’s focus ring', () => {
  it('is absent at launch and after a click in the document, and shows once the keyboard moves focus there', async () => {
    let window: string;
    ({ app, window } = await launchReady());
    expect(await app.session.run(focusSeen)).toEqual({ reader: true, ring: false });

    const spot = await app.session.run<{ x: number; y: number }>(`
      const box = [...document.querySelectorAll('.markdown-body p')].find((p) => p.textContent === 'Some text to click on.').getBoundingClientRect();
      return { x: Math.round(box.left + 20), y: Math.round(box.top + box.height / 2) };
    `);
    // The view fills the window, so the page's coordinates are the window's.
    xdotool('mousemove', '--window', window, String(spot.x), String(spot.y));
    xdotool('click', '1');
    // Keys that scroll the document keep it without a ring.
    xdotool('key', 'Next');
    await app.session.run(`${waitFor(`document.querySelector('.reader-scroll').scrollTop > 0`, PATIENCE_MS)};`);
    expect(await app.session.run(focusSeen)).toEqual({ reader: true, ring: false });

    xdotool('key', 'Tab');
    await app.session.run(`${waitFor(`!document.activeElement.matches('.reader-scroll')`, PATIENCE_MS)};`);
    xdotool('key', 'shift+Tab');
    await app.session.run(`${waitFor(`document.activeElement.matches('.reader-scroll')`, PATIENCE_MS)};`);
    expect(await app.session.run(focusSeen)).toEqual({ reader: true, ring: true });
  });
});

describe('task boxes', () => {
  it.each([
    ['the default text', '17px', '1.7'],
    ['large, airy text', '26px', '1.9'],
    ['small, compact text', '13px', '1.5'],
  ])('sit on the first line of their text in %s', async (_, size, leading) => {
    ({ app } = await launchReady());
    const offsets = await app.session.run<number[]>(`
      const article = document.querySelector('.markdown-body');
      article.style.setProperty('--reader-size', ${JSON.stringify(size)});
      article.style.setProperty('--reader-leading', ${JSON.stringify(leading)});
      return [...article.querySelectorAll('.task-list-item')].map((item) => {
        const box = item.querySelector('.task-checkbox').getBoundingClientRect();
        const text = document.createRange();
        text.selectNodeContents(item.lastChild);
        const line = text.getClientRects()[0];
        return Math.abs((box.top + box.bottom) / 2 - (line.top + line.bottom) / 2);
      });
    `);
    expect(offsets).toHaveLength(2);
    for (const offset of offsets) expect(offset).toBeLessThanOrEqual(1);
  });
});

describe('the About dialog', () => {
  it('shows the licences on the first click, laying out only the part in view', async () => {
    let window: string;
    ({ app, window } = await launchReady());
    const click = async (expression: string) => {
      const spot = await app!.session.run<{ x: number; y: number }>(`
        const box = ${waitFor(expression, PATIENCE_MS)}.getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
      `);
      xdotool('mousemove', '--window', window, String(spot.x), String(spot.y));
      xdotool('click', '1');
    };
    await click(`document.querySelector('button[aria-label="More actions"]')`);
    await click(`[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent.trim() === 'About Nivra')`);
    await click(`[...document.querySelectorAll('[role=dialog] button')].find((button) => button.textContent.trim() === 'Third-party licences')`);
    const seen = await app.session.run<{ button: string; parts: number; placeholder: number; middle: number }>(`
      const notices = ${waitFor(`document.querySelector('[role=dialog] [role=region][aria-label="Third-party licences"]')`, PATIENCE_MS)};
      const parts = notices.children;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const middle = parts[Math.floor(parts.length / 2)];
      return {
        button: document.querySelector('[role=dialog] button[aria-expanded]').textContent.trim(),
        parts: parts.length,
        placeholder: middle.textContent.split(String.fromCharCode(10)).length - 1,
        middle: middle.getBoundingClientRect().height / parseFloat(getComputedStyle(middle).lineHeight),
      };
    `);
    expect(seen.button).toBe('Hide licences');
    expect(seen.parts).toBeGreaterThan(2);
    // A part far from the view is not laid out: it stands as its lines would, unwrapped.
    expect(seen.placeholder).toBe(200);
    expect(seen.middle).toBeCloseTo(200, 1);
  });
});
