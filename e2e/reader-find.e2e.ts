import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

const SECTIONS = 400;

/** A section of a long document, with inline markup splitting its words across elements. */
function section(n: number): string {
  const words = n === SECTIONS ? 'the **last**-section holds a rare *quetz*al here' : 'ordinary words';
  const paragraph = `Section ${n} reads on with **bold words**, \`inline code\` and [a link](other.md). `.repeat(12);
  return [`## Section ${n}`, '', paragraph, '', `- a point of ${n}`, '- another point', '', `Closing line with ${words}.`, '', ''].join('\n');
}

const text = ['# A long document', '', ...Array.from({ length: SECTIONS }, (_, n) => section(n + 1))].join('\n');

const findInput = '.find-bar input';
const counter = `document.querySelector('.find-bar .counter')?.textContent`;

describe('find in the reader', () => {
  let app: RunningApp;

  beforeAll(async () => {
    const folder = fixtureFolder({ 'long.md': text });
    app = await launchApp({ files: [join(folder, 'long.md')] });
    await app.session.run(waitFor(`document.querySelector('.reader-scroll[aria-busy="false"] .markdown-body h1')`, 120000));
    await app.session.focusWindow();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('Ctrl+F finds a word in the last section, across inline elements, and scrolls it into view', async () => {
    // The reader places the blocks near its view only: the last section is not in the page yet.
    expect(await app.session.run<boolean>(`return !!document.getElementById('h-section-${SECTIONS}');`)).toBe(false);
    await app.session.chord(Keys.control, 'f');
    await app.session.run(waitFor(`document.activeElement?.matches(${JSON.stringify(findInput)})`));
    await app.session.sendKeys(findInput, 'QUETZAL');
    const seen = await app.session.run<{ counter: string; highlights: boolean; current: string; inView: boolean }>(`
      const counterText = ${waitFor(`${counter} === '1 of 1' && ${counter}`)};
      const current = ${waitFor(`CSS.highlights?.get('reader-find-current')`)};
      const range = [...current][0];
      const rect = range.getBoundingClientRect();
      const view = document.querySelector('.reader-scroll').getBoundingClientRect();
      return {
        counter: counterText,
        highlights: 'highlights' in CSS,
        current: range.toString(),
        inView: rect.top >= view.top && rect.bottom <= view.bottom,
      };
    `);
    expect(seen).toEqual({ counter: '1 of 1', highlights: true, current: 'quetzal', inView: true });
  });

  it('counts every match, moves on with Enter and closes with Escape, giving focus back', async () => {
    await app.session.run(`
      const input = document.querySelector(${JSON.stringify(findInput)});
      input.value = 'section';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    `);
    const total = await app.session.run<string>(`return ${waitFor(`/^1 of /.test(${counter}) && ${counter}`)};`);
    // Each section names itself in its heading and paragraph (12 times), and the last says it once more.
    expect(total).toBe(`1 of ${SECTIONS * 13 + 1}`);
    await app.session.sendKeys(findInput, Keys.enter);
    await app.session.run(waitFor(`${counter} === '2 of ${SECTIONS * 13 + 1}'`));
    await app.session.sendKeys(findInput, Keys.escape);
    const after = await app.session.run<{ bar: boolean; focus: string; highlights: number }>(`
      ${waitFor(`!document.querySelector('.find-bar')`)};
      return {
        bar: !!document.querySelector('.find-bar'),
        focus: document.activeElement?.className ?? '',
        highlights: CSS.highlights.size,
      };
    `);
    expect(after).toEqual({ bar: false, focus: expect.stringContaining('reader-scroll'), highlights: 0 });
  });
});
