// Back and forward through the places a reader left by jumping within a document, from the
// keyboard and from the pointer's back and forward buttons, sent through the X server.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, PATIENCE_MS, type RunningApp } from './app';
import { waitFor } from './page';
import { focusWindow, startWindowManager, windowOf, xdotool } from './x-input';

function guide(title: string): string {
  const filler = (part: string) =>
    Array.from({ length: 40 }, (_, i) => `${part} paragraph ${i + 1}, long enough to wrap once or twice in a reading column.`).join('\n\n');
  return [
    `# ${title}`,
    filler('Opening'),
    'Read [the details](#details) now, or the note.[^1]',
    filler('Middle'),
    '## Details',
    filler('Closing'),
    '[^1]: The note at the very end.',
    '',
  ].join('\n\n');
}

const scroller = `document.querySelector('.reader-scroll')`;

/** Page code that waits until the scrolling element `view` has stood still for a few frames, as a glide that has ended does. */
function standsStill(view: string): string {
  return `for (let still = 0, last = ${view}.scrollTop; still < 5; ) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    still = ${view}.scrollTop === last ? still + 1 : 0;
    last = ${view}.scrollTop;
  }`;
}

describe('back and forward', () => {
  const folder = fixtureFolder({ 'first.md': guide('First'), 'second.md': guide('Second') });
  let stopManager: () => void = () => {};
  let app: RunningApp;
  let window: string;
  /** Where the first tab was read before its footnote, and the footnote's place. */
  let firstTab = { start: 0, note: 0 };

  beforeAll(async () => {
    stopManager = await startWindowManager();
    app = await launchApp({ files: [join(folder, 'first.md'), join(folder, 'second.md')] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    window = windowOf(app);
    await focusWindow(window);
  });
  afterAll(async () => {
    await app?.close();
    stopManager();
  });

  /** Waits for the tab's document, then scrolls it so the link paragraph sits mid-view; answers where that is. */
  async function readAtLink(title: string): Promise<number> {
    return app.session.run<number>(`
      ${waitFor(`document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes(${JSON.stringify(title.toLowerCase())})`, PATIENCE_MS)};
      ${waitFor(`document.querySelector('.markdown-body h1')?.textContent === ${JSON.stringify(title)} && document.querySelector('.markdown-body a[href="#details"]')`, PATIENCE_MS)};
      const view = ${scroller};
      const link = document.querySelector('.markdown-body a[href="#details"]');
      view.scrollTop += link.getBoundingClientRect().top - view.getBoundingClientRect().top - 300;
      const top = view.scrollTop;
      // The reading position follows on the next frame.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return top;
    `);
  }

  /** Clicks, with the real pointer, the link matching `selector`; answers where the glide it starts comes to rest. */
  async function follow(selector: string, targetId: string): Promise<number> {
    const point = await app.session.run<{ x: number; y: number }>(`
      const box = document.querySelector('.markdown-body ${selector}').getBoundingClientRect();
      return { x: box.left + Math.min(box.width / 2, 8), y: box.top + box.height / 2 };
    `);
    // The view fills the window, so the page's coordinates are the window's.
    xdotool('mousemove', '--window', window, String(Math.round(point.x)), String(Math.round(point.y)));
    xdotool('click', '1');
    return app.session.run<number>(`
      const view = ${scroller};
      const target = document.getElementById(${JSON.stringify(targetId)});
      ${waitFor(`Math.abs(target.getBoundingClientRect().top - view.getBoundingClientRect().top - 20) < 2 || view.scrollTop + view.clientHeight >= view.scrollHeight - 1`, PATIENCE_MS)};
      ${standsStill('view')}
      return view.scrollTop;
    `);
  }

  /** Waits until the reader stands exactly at `top`; answers where it stands. */
  function settlesAt(top: number): Promise<number> {
    return app.session.run<number>(`
      const view = ${scroller};
      ${waitFor(`view.scrollTop === ${top}`, PATIENCE_MS)};
      return view.scrollTop;
    `);
  }

  it('Alt+Left returns from a heading link to the exact place, and Alt+Right goes there again', async () => {
    const start = await readAtLink('First');
    const details = await follow('a[href="#details"]', 'h-details');
    expect(details).toBeGreaterThan(start + 500);
    xdotool('key', 'alt+Left');
    expect(await settlesAt(start)).toBe(start);
    xdotool('key', 'alt+Right');
    expect(await settlesAt(details)).toBe(details);
    xdotool('key', 'alt+Left');
    expect(await settlesAt(start)).toBe(start);
  });

  it('the pointer’s back and forward buttons step back from a footnote and forward again', async () => {
    const start = await readAtLink('First');
    const note = await follow('sup a[href^="#fn"]', 'fn1');
    expect(note).toBeGreaterThan(start + 500);
    xdotool('click', '8');
    expect(await settlesAt(start)).toBe(start);
    xdotool('click', '9');
    expect(await settlesAt(note)).toBe(note);
    firstTab = { start, note };
  });

  it('each tab keeps its own history', async () => {
    // The first tab stands on its footnote, with the link paragraph to go back to.
    const first = firstTab;
    xdotool('key', 'ctrl+Tab');
    const start = await readAtLink('Second');
    const details = await follow('a[href="#details"]', 'h-details');
    xdotool('key', 'alt+Left');
    expect(await settlesAt(start)).toBe(start);

    const firstShown = await switchTo('First', first.note);
    xdotool('key', 'alt+Left');
    expect(await settlesAt(first.start)).toBe(first.start);

    await switchTo('Second', start);
    xdotool('key', 'alt+Right');
    expect(await settlesAt(details)).toBe(details);

    await switchTo('First', first.start);
    xdotool('key', 'alt+Right');
    expect(await settlesAt(firstShown)).toBe(firstShown);
  });

  // The editor moves the caret by syntax on Alt+Left and Alt+Right, as it does on Linux; the
  // pointer's buttons still step through the tab's history, in the editor's place.
  it('in Edit mode Alt+Left stays with the editor, and the back button returns the editor', async () => {
    xdotool('key', 'ctrl+e');
    const editor = `document.querySelector('.editor-pane .cm-scroller')`;
    // The editor first goes to where the tab was read, then stands where it is put.
    const start = await app.session.run<number>(`
      const view = ${waitFor(editor, PATIENCE_MS)};
      ${waitFor(`${editor}.scrollHeight > 3000`, PATIENCE_MS)};
      ${standsStill('view')}
      view.scrollTop = 1200;
      ${standsStill('view')}
      return view.scrollTop;
    `);
    const at = (entry: string) =>
      app.session.run<number>(`
        const view = ${editor};
        const before = view.scrollTop;
        [...document.querySelectorAll('.outline [role=treeitem]')].find((row) => row.querySelector('.text').textContent === ${JSON.stringify(entry)}).click();
        ${waitFor(`document.activeElement?.closest('.editor-pane') && view.scrollTop !== before`, PATIENCE_MS)};
        ${standsStill('view')}
        return view.scrollTop;
      `);
    const details = await at('Details');
    expect(Math.abs(details - start)).toBeGreaterThan(500);
    const cursor = `[...document.querySelectorAll('.status [aria-hidden=true]')].find((text) => text.textContent.startsWith('Ln '))?.textContent`;
    const onHeading = await app.session.run<string>(`return ${waitFor(`${cursor}?.endsWith('Col 1') && ${cursor}`, PATIENCE_MS)};`);
    xdotool('key', 'End');
    const atEnd = await app.session.run<{ caret: string }>(`
      return { caret: ${waitFor(`${cursor} !== ${JSON.stringify(onHeading)} && ${cursor}`, PATIENCE_MS)} };
    `);
    xdotool('key', 'alt+Left');
    await app.session.run(`${waitFor(`${cursor} !== ${JSON.stringify(atEnd.caret)}`, PATIENCE_MS)};`);
    // The caret moved, and the way back is still there: the palette offers Back, not Forward.
    xdotool('key', 'ctrl+k');
    const offered = await app.session.run<string[]>(`
      ${waitFor(`document.querySelector('#palette-list [role=option]')`, PATIENCE_MS)};
      return [...document.querySelectorAll('#palette-list [role=option] .label')].map((label) => label.textContent).filter((label) => label === 'Back' || label === 'Forward');
    `);
    expect(offered).toEqual(['Back']);
    xdotool('key', 'Escape');
    await app.session.run(`${waitFor(`!document.querySelector('#palette-list') && document.activeElement?.closest('.editor-pane')`, PATIENCE_MS)};`);
    xdotool('click', '8');
    // The editor goes back to the line it was read at, to within a fraction of it.
    const back = await app.session.run<number>(`
      const view = ${editor};
      ${waitFor(`Math.abs(view.scrollTop - ${start}) < 16`, PATIENCE_MS)};
      return view.scrollTop;
    `);
    expect(Math.abs(back - start)).toBeLessThan(16);
  });

  /** Goes to the next tab, which must be the one titled so, and waits until it is read about where it was left; answers where. */
  function switchTo(title: string, near: number): Promise<number> {
    xdotool('key', 'ctrl+Tab');
    return app.session.run<number>(`
      ${waitFor(`document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes(${JSON.stringify(title.toLowerCase())}) && document.querySelector('.markdown-body h1')?.textContent === ${JSON.stringify(title)}`, PATIENCE_MS)};
      const view = ${scroller};
      ${waitFor(`Math.abs(view.scrollTop - ${near}) <= 2`, PATIENCE_MS)};
      return view.scrollTop;
    `);
  }
});
