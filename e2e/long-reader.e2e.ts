import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';

const SECTIONS = 600;

/** A part of about 2 KB: a heading and two long paragraphs. */
function part(n: number): string {
  const paragraph = `Part ${n} goes on with **bold words**, \`inline code\` and plain text to fill the column. `.repeat(10).trim();
  return [`## Part ${n}`, '', paragraph, '', paragraph, '', ''].join('\n');
}

/** About 1.2 MB: far more than the reader places at once, with a note at its very end. */
function longBook(): string {
  const parts = Array.from({ length: SECTIONS }, (_, index) => part(index + 1)).join('');
  return `# A long book\n\nIt starts with a note.[^last]\n\n${parts}[^last]: The note at the very end.\n`;
}

/** Whether the element the selector finds is inside the reader's view. */
function inView(selector: string): string {
  return `(() => {
    const element = document.querySelector(${JSON.stringify(selector)});
    if (!element) return false;
    const box = document.querySelector('.reader-scroll').getBoundingClientRect();
    const rect = element.getBoundingClientRect();
    return rect.top >= box.top && rect.top < box.bottom;
  })()`;
}

describe('a long document in the reader', () => {
  const folder = fixtureFolder({ 'book.md': longBook() });
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [join(folder, 'book.md')] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    await app.session.setTimeouts(200000);
    await app.session.run(waitFor(`document.querySelector('.reader-scroll[aria-busy="false"] .markdown-body h1')`, 120000));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('places only part of it', async () => {
    const headings = await app.session.run<number>(`return document.querySelectorAll('.markdown-body h2').length;`);
    expect(headings).toBeGreaterThan(0);
    expect(headings).toBeLessThan(SECTIONS);
  });

  it('reaches the last heading from the outline', async () => {
    const shown = await app.session.run<boolean>(`
      // A long outline's rows join the tree a slice at a time.
      const row = ${waitFor(`[...document.querySelectorAll('main .outline [role=treeitem]')].find((row) => row.querySelector('.text').textContent === 'Part ${SECTIONS}')`)};
      row.click();
      return ${waitFor(inView(`#h-part-${SECTIONS}`), 60000)};
    `);
    expect(shown).toBe(true);
  });

  it('follows a footnote link from the start to its note at the end, and back', async () => {
    const seen = await app.session.run<{ note: boolean; back: boolean }>(`
      const scroller = document.querySelector('.reader-scroll');
      scroller.scrollTop = 0;
      ${waitFor(`document.querySelector('.markdown-body .footnote-ref a')`)}.click();
      const note = ${waitFor(inView('#fn1'), 60000)};
      ${waitFor(`document.querySelector('#fn1 .footnote-backref')`)}.click();
      const back = ${waitFor(inView('#fnref1'), 60000)};
      return { note, back };
    `);
    expect(seen).toEqual({ note: true, back: true });
  });
});
