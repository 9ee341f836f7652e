import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

// Every step below goes through real key presses only; the page is read, never clicked.

const tab = '\uE004';
const arrowDown = '\uE015';

/** Where focus is, and whether it shows. */
interface Focus {
  element: string;
  visible: boolean;
}

/**
 * Page-side: the focused element described as tag, role and name, and whether a focus
 * indicator is drawn within a moment (indicators may fade in): an outline or a box shadow on
 * the element, a line it draws in a pseudo-element (the resizer's), or, for the editor's
 * text, the ring the editor draws around itself.
 */
const focusNow = `(await (async () => {
  const element = document.activeElement;
  if (!element || element === document.body || element === document.documentElement) return { element: 'body', visible: false };
  const drawn = (node) => {
    const style = getComputedStyle(node);
    const line = ['::before', '::after'].some((pseudo) => {
      const part = getComputedStyle(node, pseudo);
      return part.content !== 'none' && parseFloat(part.opacity) > 0 && part.backgroundColor !== 'rgba(0, 0, 0, 0)';
    });
    return (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none' || line;
  };
  const shows = () => drawn(element) || (element.closest('.cm-editor.cm-focused') !== null && drawn(element.closest('.cm-editor')));
  for (const deadline = performance.now() + 3000; !shows() && performance.now() < deadline; ) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  const name = element.getAttribute('aria-label') ?? element.textContent.trim().slice(0, 40);
  return {
    element: element.tagName.toLowerCase() + (element.getAttribute('role') ? '[' + element.getAttribute('role') + ']' : '') + ' ' + name,
    visible: shows(),
  };
})())`;

describe('the whole program works from the keyboard alone', () => {
  const text = [
    '# Travel log',
    '',
    ...Array.from({ length: 6 }, (_, n) =>
      [
        `## Day ${n + 1}`,
        '',
        ...Array.from({ length: 12 }, (_, p) => `Paragraph ${p + 1} of day ${n + 1}, with enough words to fill a line or two of the reader.`),
        '',
      ].join('\n\n'),
    ),
    '',
  ].join('\n');
  const folder = fixtureFolder({ 'log.md': text });
  const file = join(folder, 'log.md');
  let app: RunningApp;

  const press = (...keys: string[]) => app.session.chord(...keys);

  /** Waits until focus sits on an element matching `selector` and answers how it shows. */
  const focusOn = (selector: string) =>
    app.session.run<Focus>(`
      ${waitFor(`document.activeElement?.matches(${JSON.stringify(selector)})`)};
      return ${focusNow};
    `);

  /** Presses `key` until focus reaches `selector`, checking that focus shows at every stop. */
  async function moveFocusTo(key: string[], selector: string, limit = 40): Promise<Focus[]> {
    const stops: Focus[] = [];
    for (let step = 0; step < limit; step++) {
      const now = await app.session.run<Focus & { there: boolean }>(`return { ...${focusNow}, there: !!document.activeElement?.matches(${JSON.stringify(selector)}) };`);
      stops.push({ element: now.element, visible: now.visible });
      if (now.there) return stops;
      await press(...key);
    }
    throw new Error(`focus never reached ${selector}: ${stops.map((stop) => stop.element).join(' → ')}`);
  }

  const unseen = (stops: Focus[]) => stops.filter((stop) => !stop.visible);

  beforeAll(async () => {
    writeFileSync(join(folder, 'answers.json'), JSON.stringify([[file]]));
    app = await launchApp({ args: ['--dialog-answers', join(folder, 'answers.json')] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    await app.session.focusWindow();
    await app.session.run(`${waitFor(`document.querySelector('.start h1') && document.hasFocus()`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens a file from the start screen', async () => {
    // Before the first key press nothing shows where focus is; from then on it always shows.
    await press(tab);
    const stops = await moveFocusTo([tab], '.start button.primary');
    expect(unseen(stops)).toEqual([]);
    await press(Keys.enter);
    const reader = await focusOn('.reader-scroll');
    expect(reader).toEqual({ element: 'div[region] Document', visible: true });
    expect(await app.session.title()).toBe('log.md – Nivra');
  });

  it('reads on with Page Down', async () => {
    await app.session.run(`${waitFor(`document.querySelector('.markdown-body h2')`)};`);
    await press(Keys.pageDown);
    const seen = await app.session.run<{ scrolled: boolean; focus: Focus }>(`
      ${waitFor(`document.querySelector('.reader-scroll').scrollTop > 100`)};
      return { scrolled: true, focus: ${focusNow} };
    `);
    expect(seen).toEqual({ scrolled: true, focus: { element: 'div[region] Document', visible: true } });
  });

  it('goes back to the outline and jumps to a section, where the keys then go on', async () => {
    const stops = await moveFocusTo([Keys.shift, tab], 'main .outline [role=treeitem]');
    expect(unseen(stops)).toEqual([]);
    await press(Keys.home);
    await press(arrowDown);
    await press(arrowDown);
    await press(arrowDown);
    const row = await focusOn('[role=treeitem]');
    expect(row.visible).toBe(true);
    await press(Keys.enter);
    const section = await app.session.run<string>(`
      return ${waitFor(`document.querySelector('.markdown-body .flash-target')?.textContent`)};
    `);
    expect(section).toBe('Day 3');
    expect(await app.session.run<Focus>(`return ${focusNow};`)).toEqual({ element: 'div[region] Document', visible: true });
  });

  it('switches to split view and edits in the editor', async () => {
    await press(Keys.control, Keys.shift, 'e');
    await app.session.run(`${waitFor(`document.querySelector('#document-area.mode-split .cm-content .cm-line')`)};`);
    expect(unseen([await app.session.run<Focus>(`return ${focusNow};`)])).toEqual([]);
    const stops = await moveFocusTo([tab], '.cm-content');
    expect(unseen(stops)).toEqual([]);
    await press(Keys.control, Keys.end);
    await app.session.type(`${Keys.enter}Written without a mouse.`);
    await app.session.run(`${waitFor(`document.title.startsWith('• ')`)};`);
    expect(await app.session.run<Focus>(`return ${focusNow};`)).toEqual({ element: 'div[textbox] Markdown source', visible: true });
  });

  it('saves with Ctrl+S', async () => {
    await press(Keys.control, 's');
    await app.session.run(`${waitFor(`document.title === 'log.md – Nivra'`)};`);
    expect(readFileSync(file, 'utf8')).toContain('\nWritten without a mouse.');
    expect(await app.session.run<Focus>(`return ${focusNow};`)).toEqual({ element: 'div[textbox] Markdown source', visible: true });
  });

  it('runs a command from the palette and gets focus back', async () => {
    await press(Keys.control, 'k');
    expect(await focusOn('[role=combobox]')).toMatchObject({ visible: true });
    await app.session.type('Increase text size');
    await app.session.run(`${waitFor(`document.querySelector('[role=option][aria-selected=true] .label')?.textContent === 'Increase text size'`)};`);
    const before = await app.session.run<string>(`return getComputedStyle(document.querySelector('.markdown-body')).fontSize;`);
    await press(Keys.enter);
    const after = await app.session.run<string>(`
      return ${waitFor(`!document.querySelector('[role=combobox]') && getComputedStyle(document.querySelector('.markdown-body')).fontSize !== ${JSON.stringify(before)} && getComputedStyle(document.querySelector('.markdown-body')).fontSize`)};
    `);
    expect(parseFloat(after)).toBeGreaterThan(parseFloat(before));
    expect(await focusOn('.cm-content')).toEqual({ element: 'div[textbox] Markdown source', visible: true });
  });

  it('closes the tab with Ctrl+W and lands on the start screen', async () => {
    await press(Keys.control, 'w');
    const landed = await focusOn('.start button.primary');
    expect(landed).toEqual({ element: 'button Open file', visible: true });
    expect(await app.session.run<number>(`return document.querySelectorAll('[role=tab]').length;`)).toBe(0);
  });
});
