import { createWriteStream, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, type RunningApp } from './app';
import { press, toastTexts, waitFor } from './page';
import { Keys } from './webdriver';

/**
 * One numbered chapter of a long book, about 6 KB: a heading, a short list and long paragraphs,
 * the shape of most very long Markdown files.
 */
function section(n: number): string {
  const paragraph = `Chapter ${n} goes on with **bold words**, \`inline code\` and [a link](other-${n}.md). `.repeat(20).trim();
  return [`## Section ${n}`, '', `- first point of ${n}`, `- second point of ${n}`, '', paragraph, '', paragraph, '', paragraph, '', `Last line of ${n}.`, '', ''].join(
    '\n',
  );
}

/** Writes sections until the file would pass `bytes`; answers the number of the last one. */
async function writeMarkdown(path: string, bytes: number): Promise<number> {
  const out = createWriteStream(path);
  let size = 0;
  let n = 0;
  for (;;) {
    const next = section(n + 1);
    if (size + next.length > bytes) break;
    n += 1;
    size += next.length;
    if (!out.write(next)) await new Promise<void>((resolve) => out.once('drain', () => resolve()));
  }
  await new Promise<void>((resolve) => out.end(() => resolve()));
  return n;
}

const MB = 1024 * 1024;
const palette = '[role=dialog][aria-label="Commands and sections"]';

describe('a 100 MB Markdown file', () => {
  const path = join(mkdtempSync(join(tmpdir(), 'nivra-huge-md-')), 'huge.md');
  let app: RunningApp;
  let last = 0;

  beforeAll(async () => {
    // Just under the program's read limit.
    last = await writeMarkdown(path, 100 * MB - 4096);
    app = await launchApp({ files: [path] });
    await app.session.setTimeouts(200000);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens as plain, read-only text with a note saying why', async () => {
    const seen = await app.session.run<{ note: string; firstRow: string[]; article: boolean; editor: boolean; words: boolean }>(`
      const row = ${waitFor(`document.querySelector('.reader-pane .large-text .row')`, 150000)};
      return {
        note: document.querySelector('.reader-pane .large-text .note').textContent.trim(),
        firstRow: [row.querySelector('.gutter').textContent, row.querySelector('.text').textContent],
        article: !!document.querySelector('.markdown-body'),
        editor: !!document.querySelector('.editor-pane'),
        words: /words/.test(document.querySelector('.status').textContent),
      };
    `);
    expect(seen).toEqual({
      note: 'This document is too large to render. It is shown as plain text, read-only.',
      firstRow: ['1', '## Section 1'],
      article: false,
      editor: false,
      words: false,
    });
  });

  it('keeps answering: the palette opens and the End key reaches the last line', async () => {
    await app.session.chord(Keys.control, 'k');
    const opened = await app.session.run<boolean>(`return !!${waitFor(`document.querySelector('${palette} input')`)};`);
    expect(opened).toBe(true);
    await app.session.chord(Keys.escape);
    // The end is there once every row is cut.
    await app.session.run(`
      ${waitFor(`!document.querySelector('${palette}')`)};
      const scroller = document.querySelector('.reader-pane .large-text .scroller');
      ${waitFor(`scroller.getAttribute('aria-busy') === 'false'`, 150000)};
      scroller.focus();
    `);
    await app.session.chord(Keys.end);
    const lastRows = await app.session.run<string[]>(`
      const rows = () => [...document.querySelectorAll('.reader-pane .large-text .row')].map((row) => row.textContent);
      return ${waitFor(`rows().some((row) => row.includes('Last line of ${last}.'))`, 60000)} && rows();
    `);
    expect(lastRows.some((row) => row.endsWith(`Last line of ${last}.`))).toBe(true);
  });

  it('refuses editing with an explanation', async () => {
    const seen = await app.session.run<{ toasts: string[]; editor: boolean }>(`
      ${press('e', { ctrl: true, shift: true })}
      document.querySelector('#mode-edit').click();
      const toasts = ${waitFor(`${toastTexts}.length && ${toastTexts}`)};
      return { toasts, editor: !!document.querySelector('.editor-pane') };
    `);
    expect(seen).toEqual({ toasts: ['“huge.md” is too large to edit here. It is shown as plain text, read-only.'], editor: false });
  });
});

describe('a 20 MB Markdown file', () => {
  const path = join(mkdtempSync(join(tmpdir(), 'nivra-big-md-')), 'big.md');
  let app: RunningApp;
  let last = 0;

  beforeAll(async () => {
    last = await writeMarkdown(path, 20 * MB);
    app = await launchApp({ files: [path] });
    await app.session.setTimeouts(230000);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens rendered and scrolls to its end', async () => {
    const lastParagraph = `[...document.querySelectorAll('.markdown-body p')].at(-1)`;
    await app.session.run(`
      const scroller = ${waitFor(`document.querySelector('.reader-scroll[aria-busy="false"]')`, 220000)};
      ${waitFor(`document.querySelector('.markdown-body h2')`)};
      scroller.focus();
    `);
    await app.session.chord(Keys.end);
    const shown = await app.session.run<boolean>(`
      const scroller = document.querySelector('.reader-scroll');
      return ${waitFor(
        `(() => {
        const box = scroller.getBoundingClientRect();
        const rect = ${lastParagraph}?.textContent === 'Last line of ${last}.' && ${lastParagraph}.getBoundingClientRect();
        return rect && rect.bottom > box.top && rect.top < box.bottom;
      })()`,
        60000,
      )};
    `);
    expect(shown).toBe(true);
  });
});
