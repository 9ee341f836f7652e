import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

// Sections of unequal height, so the editor's and the reader's pixel positions of a line
// differ and only the line map can line them up.
function sections(count: number): string[] {
  const lines: string[] = [];
  for (let n = 1; n <= count; n++) {
    lines.push(`## Section ${n}`, '');
    const words = 12 + ((n * 7) % 40);
    lines.push(`Paragraph ${n}: ${Array.from({ length: words }, (_, i) => `word${i}`).join(' ')}.`, '');
    for (let item = 1; item <= n % 4; item++) lines.push(`- item ${n}.${item}`);
    lines.push('');
  }
  return lines;
}

const lines = sections(150);
const lineOf = (heading: string) => lines.indexOf(heading);

// The reader keeps the followed line at its reading mark, this far below its top edge.
const READING_MARK_PX = 24;

interface Positions {
  editor: number | null;
  reader: number | null;
}

/** The leading pane holds still on every frame; the follower arrives within 2 px of `at` and then holds still too. */
function expectFollowed(frames: Positions[], leader: keyof Positions, leaderAt: number, at: number) {
  const follower = leader === 'editor' ? 'reader' : 'editor';
  expect(Math.abs(frames[0][leader]! - leaderAt)).toBeLessThan(1);
  expect(new Set(frames.map((frame) => frame[leader])).size).toBe(1);
  const arrived = frames.findIndex((frame) => frame[follower] !== null && Math.abs(frame[follower] - at) < 2);
  expect(arrived).toBeGreaterThanOrEqual(0);
  expect(new Set(frames.slice(arrived).map((frame) => frame[follower])).size).toBe(1);
}

describe('split view', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-split-'));
  const path = join(folder, 'sections.md');
  let app: RunningApp;

  const mode = () =>
    app.session.run<{ panes: string | undefined; editor: boolean; reader: boolean }>(`
      await new Promise((resolve) => requestAnimationFrame(() => resolve()));
      const panes = document.querySelector('#document-area');
      return {
        panes: [...panes.classList].find((name) => name.startsWith('mode-')),
        editor: !!panes.querySelector('.editor-pane'),
        reader: !!panes.querySelector('.reader-pane'),
      };
    `);

  /**
   * Scrolls one pane by hand so that the heading of section `n` sits `offset` px below its
   * top edge, then reports, frame by frame, where that heading sits in each pane (px below
   * the pane's top edge; null while the pane does not draw it) until the other pane has
   * arrived within 2 px and both held still for a while, or a generous limit has passed.
   */
  const scrollPane = (pane: 'editor' | 'reader', n: number, offset: number) =>
    app.session.run<Positions[]>(
      `
      const [pane, line, n, offset] = args;
      const editor = document.querySelector('.editor-pane .cm-scroller');
      const reader = document.querySelector('.reader-scroll');
      const inEditor = () => [...editor.querySelectorAll('.cm-line')].find((element) => element.textContent === '## Section ' + n);
      const inReader = () => reader.querySelector('[data-line="' + line + '"]');
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
      const scroller = pane === 'editor' ? editor : reader;
      const find = pane === 'editor' ? inEditor : inReader;
      const below = (element, pane) => (element ? element.getBoundingClientRect().top - pane.getBoundingClientRect().top : null);
      const positions = () => ({ editor: below(inEditor(), editor), reader: below(inReader(), reader) });
      const same = (a, b) => a.editor === b.editor && a.reader === b.reader;
      // Both panes hold still for this many frames in a row (and at least this long).
      const STILL_FRAMES = 12;
      const STILL_MS = 400;
      const LIMIT_MS = 30000;
      const settle = async (arrived) => {
        const frames = [positions()];
        let stillSince = performance.now();
        let still = 0;
        for (const end = performance.now() + LIMIT_MS; performance.now() < end; ) {
          await frame();
          const now = positions();
          if (same(now, frames[frames.length - 1]) && arrived(now)) still += 1;
          else {
            still = 0;
            stillSince = performance.now();
          }
          frames.push(now);
          if (still >= STILL_FRAMES && performance.now() - stillSince >= STILL_MS) break;
        }
        return frames;
      };
      // The editor draws only the lines near its viewport: walk there by the headings it does draw.
      for (let attempt = 0; attempt < 200 && !find(); attempt++) {
        const drawn = [...editor.querySelectorAll('.cm-line')]
          .map((element) => /^## Section (\d+)$/.exec(element.textContent))
          .filter(Boolean)
          .map((match) => Number(match[1]));
        const step = scroller.clientHeight / 2;
        scroller.scrollTop += drawn.length && Math.min(...drawn) > n ? -step : step;
        await frame();
        await frame();
      }
      if (!find()) throw new Error('section ' + n + ' never came into view');
      // Let the walk's own following finish before the measured scroll.
      await settle(() => true);
      scroller.scrollTop += find().getBoundingClientRect().top - scroller.getBoundingClientRect().top - offset;
      const follower = pane === 'editor' ? 'reader' : 'editor';
      const target = follower === 'reader' ? args[4] : 0;
      return settle((now) => now[follower] !== null && Math.abs(now[follower] - target) < 2);
    `,
      pane,
      lineOf(`## Section ${n}`),
      n,
      offset,
      READING_MARK_PX,
    );

  beforeAll(async () => {
    writeFileSync(path, lines.join('\n'));
    app = await launchApp({ files: [path] });
    await app.session.run(waitFor(`document.querySelector('.markdown-body h2')`));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('Ctrl+E toggles reading and editing, Ctrl+Shift+E splits', async () => {
    expect(await mode()).toEqual({ panes: 'mode-read', editor: false, reader: true });
    await app.session.chord(Keys.control, 'e');
    expect(await mode()).toEqual({ panes: 'mode-edit', editor: true, reader: false });
    await app.session.chord(Keys.control, 'e');
    expect(await mode()).toEqual({ panes: 'mode-read', editor: false, reader: true });
    await app.session.chord(Keys.control, Keys.shift, 'e');
    expect(await mode()).toEqual({ panes: 'mode-split', editor: true, reader: true });
    await app.session.chord(Keys.control, 'e');
    expect(await mode()).toEqual({ panes: 'mode-read', editor: false, reader: true });
    await app.session.chord(Keys.control, Keys.shift, 'e');
    expect(await mode()).toEqual({ panes: 'mode-split', editor: true, reader: true });
    await app.session.run(waitFor(`document.querySelector('.editor-pane .cm-line')`));
  });

  it('scrolling the editor brings the same source line to the reader’s reading mark, and the editor stays put', async () => {
    expectFollowed(await scrollPane('editor', 60, 0), 'editor', 0, READING_MARK_PX);
  });

  it('scrolling the reader brings the same source line to the top of the editor, and the reader stays put', async () => {
    expectFollowed(await scrollPane('reader', 62, READING_MARK_PX), 'reader', READING_MARK_PX, 0);
  });
});
