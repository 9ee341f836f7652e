// The keys the window shows for its commands, and the tooltips of its bars, under a window
// manager with real pointer moves and keys from the X server.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, launchApp, PATIENCE_MS, type RunningApp } from './app';
import { waitFor } from './page';

const palette = '[role=dialog][aria-label="Commands and sections"]';
const sheet = '[aria-labelledby=shortcuts-title]';
const macSigns = /[⌘⌥⌃⇧]/;
// Well past the tooltip's own delay: a tooltip that would show has shown by then.
const REST_MS = 2000;

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

/** Shown keys as xdotool names them: "Ctrl+Alt+S" is "ctrl+alt+s". */
const xKeys = (shown: string) => shown.toLowerCase();

describe('shortcuts and tooltips in the window', () => {
  const folder = fixtureFolder({ 'notes.md': '# Notes\n\nSome text.\n', 'other.md': '# Other\n' });
  const path = (name: string) => join(folder, name);
  let wm: ChildProcess;
  let app: RunningApp;
  let window: string;

  async function keyboardReaches(): Promise<void> {
    const reached = await eventually(() => xdotool('getwindowfocus') === window);
    if (!reached) throw new Error('the window never got the keyboard');
  }

  async function key(keys: string): Promise<void> {
    await keyboardReaches();
    xdotool('key', keys);
  }

  /**
   * Moves the pointer onto the element, at that fraction of its width (the middle unless
   * told); the view fills the window, so page and window coordinates agree.
   */
  async function hover(selector: string, across = 0.5): Promise<void> {
    const at = await app.session.run<{ x: number; y: number }>(`
      const box = ${waitFor(`document.querySelector(${JSON.stringify(selector)})`)}.getBoundingClientRect();
      return { x: Math.round(box.left + box.width * ${across}), y: Math.round(box.top + box.height / 2) };
    `);
    xdotool('mousemove', '--window', window, String(at.x), String(at.y));
  }

  /** Puts the pointer over the document's left part, away from every control and pop-up. */
  const awayFromControls = () => hover('.reader-scroll', 0.1);

  /** The tooltip once it is shown with that text, and whether it lies inside the window. */
  function tooltipShown(text: string): Promise<{ text: string; inside: boolean }> {
    return app.session.run(`
      const tip = ${waitFor(`[...document.querySelectorAll('[role=tooltip].placed')].find((tip) => tip.textContent === ${JSON.stringify(text)})`)};
      const box = tip.getBoundingClientRect();
      return { text: tip.textContent, inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight };
    `);
  }

  /** Rests the pointer on the control well past the tooltip's delay; answers the tooltip shown then, if any. */
  async function tooltipAfterRest(selector: string): Promise<string | null> {
    await awayFromControls();
    await app.session.run(`
      const control = document.querySelector(${JSON.stringify(selector)});
      // Registered after the tooltip's own listener, so this timer runs after the tooltip's.
      window.__rested = new Promise((resolve) => control.addEventListener('pointerenter', () => setTimeout(resolve, ${REST_MS}), { once: true }));
    `);
    await hover(selector);
    return app.session.run(`await window.__rested; return document.querySelector('[role=tooltip]')?.textContent ?? null;`);
  }

  const noTooltip = () => app.session.run(`${waitFor(`!document.querySelector('[role=tooltip]')`)};`);

  beforeAll(async () => {
    const ready = path('window-manager-ready');
    wm = spawn('openbox', ['--startup', `touch ${ready}`], { stdio: 'ignore' });
    if (!(await eventually(() => existsSync(ready)))) throw new Error('the window manager did not start');
    writeFileSync(path('answers.json'), JSON.stringify([[path('other.md')]]));
    app = await launchApp({ files: [path('notes.md')], args: ['--dialog-answers', path('answers.json')] });
    await app.session.setWindowRect({ width: 1100, height: 760 });
    await app.session.run(`${waitFor(`document.querySelector('.markdown-body h1')`, PATIENCE_MS)};`);
    window = xdotool('search', '--sync', '--onlyvisible', '--pid', String(app.pid())).split('\n')[0];
    xdotool('windowactivate', '--sync', window);
  });
  afterAll(async () => {
    await app?.close();
    wm?.kill();
  });

  it('the menu, the palette, the shortcuts dialog and the tooltips show the same keys, with no Mac signs', async () => {
    // Save all is offered while a document has unsaved edits.
    await key('ctrl+e');
    await app.session.run(`${waitFor(`document.querySelector('.editor-pane .cm-content')`, PATIENCE_MS)};`);
    xdotool('type', 'x');
    await app.session.run(`${waitFor(`document.title.startsWith('• ')`)};`);
    await key('ctrl+e');
    await app.session.run(`${waitFor(`!document.querySelector('.editor-pane') && document.querySelector('.markdown-body')`)};`);

    await app.session.run(`document.querySelector('[aria-label="More actions"]').click();`);
    const menu = await app.session.run<{ open: string; signs: boolean }>(`
      const menu = ${waitFor(`document.querySelector('[role=menu][aria-label="More actions"]')`)};
      const item = [...menu.querySelectorAll('[role=menuitem]')].find((item) => item.querySelector('.label').textContent === 'Open file…');
      return { open: item.querySelector('kbd')?.textContent ?? '', signs: /${macSigns.source}/.test(menu.textContent) };
    `);
    await key('Escape');
    await app.session.run(`${waitFor(`!document.querySelector('[role=menu]')`)};`);

    await key('ctrl+k');
    xdotool('type', '>');
    const inPalette = await app.session.run<{ keys: Record<string, string>; signs: boolean; commandKeySign: boolean }>(`
      const list = ${waitFor(`document.querySelector('${palette} [role=option] kbd') && document.querySelector('${palette}')`)};
      const keys = Object.fromEntries([...list.querySelectorAll('[role=option]')].map((option) => [option.querySelector('.label').textContent, option.querySelector('kbd')?.textContent ?? '']));
      const paths = [...list.querySelectorAll('svg path')].map((path) => path.getAttribute('d'));
      return { keys, signs: /${macSigns.source}/.test(list.textContent), commandKeySign: paths.some((d) => d.startsWith('M9 6a3 3 0 1 0-3 3h12')) };
    `);
    await key('Escape');
    await app.session.run(`${waitFor(`!document.querySelector('${palette}')`)};`);

    await key('question');
    const inSheet = await app.session.run<{ keys: Record<string, string>; signs: boolean }>(`
      const dialog = ${waitFor(`document.querySelector('${sheet} .row') && document.querySelector('${sheet}')`)};
      const keys = Object.fromEntries([...dialog.querySelectorAll('.row')].map((row) => [row.querySelector('dt').textContent, row.querySelector('kbd').textContent]));
      return { keys, signs: /${macSigns.source}/.test(dialog.textContent) };
    `);
    await key('Escape');
    await app.session.run(`${waitFor(`!document.querySelector('${sheet}')`)};`);

    await hover('.tool.open');
    const openTip = await tooltipShown('Open a file (Ctrl+O)');
    await awayFromControls();

    expect({
      menu,
      palette: {
        open: inPalette.keys['Open file…'],
        saveAll: inPalette.keys['Save all'],
        find: inPalette.keys['Find in document'],
        signs: inPalette.signs,
        commandKeySign: inPalette.commandKeySign,
      },
      sheet: { open: inSheet.keys['Open a file'], saveAll: inSheet.keys['Save all'], find: inSheet.keys['Find in page'], signs: inSheet.signs },
      tooltip: openTip.text,
    }).toEqual({
      menu: { open: 'Ctrl+O', signs: false },
      palette: { open: 'Ctrl+O', saveAll: 'Ctrl+Alt+S', find: 'Ctrl+F', signs: false, commandKeySign: false },
      sheet: { open: 'Ctrl+O', saveAll: 'Ctrl+Alt+S', find: 'Ctrl+F', signs: false },
      tooltip: 'Open a file (Ctrl+O)',
    });
  });

  it('the keys as shown run their commands: Save all, Find and Open', async () => {
    await key(xKeys('Ctrl+Alt+S'));
    await app.session.run(`${waitFor(`!document.title.startsWith('• ')`)};`);
    expect(readFileSync(path('notes.md'), 'utf8')).toBe('x# Notes\n\nSome text.\n');

    await key(xKeys('Ctrl+F'));
    const find = await app.session.run<boolean>(`return !!${waitFor(`document.activeElement?.matches('[role=search] input')`)};`);
    expect(find).toBe(true);
    await key('Escape');
    await app.session.run(`${waitFor(`!document.querySelector('[role=search]')`)};`);

    await key(xKeys('Ctrl+O'));
    const title = await app.session.run<string>(`return ${waitFor(`document.title === 'other.md – Nivra' && document.title`)};`);
    expect(title).toBe('other.md – Nivra');
  });

  it('Find from the palette in edit mode opens the editor’s search', async () => {
    await key('ctrl+e');
    await app.session.run(`${waitFor(`document.querySelector('.editor-pane .cm-content')`, PATIENCE_MS)};`);
    await key('ctrl+k');
    xdotool('type', '> find in');
    await app.session.run(`${waitFor(`document.querySelector('${palette} [role=option][aria-selected=true] .label')?.textContent === 'Find in document'`)};`);
    await key('Return');
    const inSearch = await app.session.run<boolean>(`return !!${waitFor(`document.activeElement?.closest('.editor-pane .cm-search')`)};`);
    expect(inSearch).toBe(true);
    await key('Escape');
    await key('ctrl+e');
    await app.session.run(`${waitFor(`!document.querySelector('.editor-pane') && document.querySelector('.markdown-body h1')`)};`);
  });

  describe.each([
    ['Reading settings', '[aria-label="Reading settings"]', 'Reading settings', 'click', '#settings-panel'],
    ['More actions', '[aria-label="More actions"]', 'More actions', 'click', '[role=menu]'],
    ['All open documents', '[aria-label="All open documents"]', 'All open documents', 'click', '.open-documents'],
    ['a tab', '[role=tab][aria-selected=true]', 'other.md', 'right-click', '[role=menu]'],
  ])('the tooltip of %s', (_name, control, text, opening, popup) => {
    it('stays inside the window, and never shows while its pop-up is open', async () => {
      const shown = text === 'other.md' ? path('other.md') : text;
      await awayFromControls();
      await hover(control);
      expect(await tooltipShown(shown)).toEqual({ text: shown, inside: true });
      xdotool('click', opening === 'click' ? '1' : '3');
      await app.session.run(`${waitFor(`document.querySelector(${JSON.stringify(popup)})`)};`);
      await noTooltip();
      expect(await tooltipAfterRest(control)).toBeNull();
      await key('Escape');
      await app.session.run(`${waitFor(`!document.querySelector(${JSON.stringify(popup)})`)};`);
    });
  });
});
