// The window's own context menu, opened with real pointer clicks through the X server and
// driven with its keys; the menu is the toolkit's, so only its effects are visible to the page.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, launchApp, PATIENCE_MS, type RunningApp } from './app';
import { press, waitFor } from './page';

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

function visibleWindows(app: RunningApp): string[] {
  try {
    return xdotool('search', '--onlyvisible', '--pid', String(app.pid())).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// The clipboard as another program sees it: the text is only offered by the program's window.
function clipboardText(): string {
  const script =
    "import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk, Gdk; " +
    "print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '', end='')";
  return execFileSync('/usr/bin/python3', ['-c', script], { encoding: 'utf8', timeout: PATIENCE_MS });
}

function mainWindow(app: RunningApp): string {
  return xdotool('search', '--sync', '--onlyvisible', '--pid', String(app.pid())).split('\n')[0];
}

/**
 * Opens the menu with `open` (X events), waits for the menu's window and sends the keys to
 * it. The view fills the window, so the page's coordinates are the window's.
 */
async function chooseFromMenu(app: RunningApp, open: (window: string) => void, keys: string[]): Promise<void> {
  const window = mainWindow(app);
  xdotool('windowfocus', '--sync', window);
  const before = visibleWindows(app).length;
  open(window);
  expect(await eventually(() => visibleWindows(app).length > before)).toBe(true);
  xdotool('key', '--delay', '100', ...keys);
  expect(await eventually(() => visibleWindows(app).length === before)).toBe(true);
}

function rightClickAt(point: { x: number; y: number }): (window: string) => void {
  return (window) => {
    xdotool('mousemove', '--window', window, String(Math.round(point.x)), String(Math.round(point.y)));
    xdotool('click', '3');
  };
}

describe('the context menu', () => {
  let app: RunningApp | undefined;

  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  it.each(['a right click', 'shift+F10', 'Menu'])(
    'opened with %s on a relative link, copies its address resolved against the document’s file',
    async (how) => {
      const folder = fixtureFolder({ 'notes.md': '# Notes\n\nSee [the other page](sub/other%20page.md#part) here.\n' });
      app = await launchApp({ files: [join(folder, 'notes.md')] });
      const point = await app.session.run<{ x: number; y: number }>(`
        const link = ${waitFor(`document.querySelector('.markdown-body a[href^="sub/"]')`, PATIENCE_MS)};
        link.focus();
        const box = link.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      `);
      const open = how === 'a right click' ? rightClickAt(point) : () => xdotool('key', how);
      // Open link, Copy link address.
      await chooseFromMenu(app, open, ['Down', 'Down', 'Return']);
      const expected = `${pathToFileURL(join(folder, 'sub', 'other page.md')).href}#part`;
      expect(await eventually(() => clipboardText() === expected)).toBe(true);
    },
    240000,
  );

  it('offers the spell checker’s guesses for a misspelt word in the editor, and the first replaces it', async () => {
    const folder = fixtureFolder({ 'draft.md': 'Intro\n' });
    app = await launchApp({ files: [join(folder, 'draft.md')] });
    await app.session.run(`
      ${waitFor(`document.querySelector('.markdown-body h1, .markdown-body p')`, PATIENCE_MS)};
      ${press('e', { ctrl: true })}
      const content = ${waitFor(`document.querySelector('.cm-content')`, PATIENCE_MS)};
      content.focus();
    `);
    xdotool('windowfocus', '--sync', mainWindow(app));
    xdotool('key', 'ctrl+End', 'BackSpace');
    xdotool('type', '--delay', '50', ' speling');
    const point = await app.session.run<{ x: number; y: number }>(`
      const line = ${waitFor(`[...document.querySelectorAll('.cm-line')].find((l) => l.textContent === 'Intro speling')`, PATIENCE_MS)};
      const text = line.firstChild;
      const range = document.createRange();
      range.setStart(text, 8);
      range.setEnd(text, 10);
      const box = range.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    `);
    await chooseFromMenu(app, rightClickAt(point), ['Down', 'Return']);
    const line = await app.session.run<string>(
      `return ${waitFor(`[...document.querySelectorAll('.cm-line')].map((l) => l.textContent).find((t) => t.startsWith('Intro ') && t !== 'Intro speling')`, PATIENCE_MS)};`,
    );
    expect(line).toMatch(/^Intro [A-Za-z]+$/);
  }, 240000);
});
