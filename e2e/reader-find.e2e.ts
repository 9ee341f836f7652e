import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

const SECTIONS = 400;

/**
 * A section of a long document, with inline markup splitting its words across elements. The
 * last one opens its closing line with an internet picture, which stays held back behind a
 * label once the line is placed.
 */
function section(n: number): string {
  const closing =
    n === SECTIONS ? '![a picture](https://example.com/p.png) Closing line with the **last**-section holds a rare *quetz*al here.' : 'Closing line with ordinary words.';
  const paragraph = `Section ${n} reads on with **bold words**, \`inline code\` and [a link](other.md). `.repeat(12);
  return [`## Section ${n}`, '', paragraph, '', `- a point of ${n}`, '- another point', '', closing, '', ''].join('\n');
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

  it('Ctrl+F finds a word in the last section, across inline elements and after a held-back picture, and scrolls it into view', async () => {
    // The reader places the blocks near its view only: the last section is not in the page yet.
    expect(await app.session.run<boolean>(`return !!document.getElementById('h-section-${SECTIONS}');`)).toBe(false);
    await app.session.chord(Keys.control, 'f');
    await app.session.run(waitFor(`document.activeElement?.matches(${JSON.stringify(findInput)})`));
    await app.session.sendKeys(findInput, 'QUETZAL');
    const seen = await app.session.run<{ counter: string; highlights: boolean; current: string; inView: boolean; label: string }>(`
      const counterText = ${waitFor(`/^(\\d+ of|No matches)/.test(${counter}) && ${counter}`)};
      const current = ${waitFor(`CSS.highlights?.get('reader-find-current')`)};
      const range = [...current][0];
      const rect = range.getBoundingClientRect();
      const view = document.querySelector('.reader-scroll').getBoundingClientRect();
      return {
        counter: counterText,
        highlights: 'highlights' in CSS,
        current: range.toString(),
        inView: rect.top >= view.top && rect.bottom <= view.bottom,
        label: range.startContainer.parentElement.closest('p').querySelector('.remote-placeholder')?.textContent ?? '',
      };
    `);
    expect(seen).toEqual({ counter: '1 of 1', highlights: true, current: 'quetzal', inView: true, label: 'Image from the internet: a picture' });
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

const NOTES = 150;

/**
 * A long document whose notes each hold a diagram and a code block: the words of the
 * diagrams' sources, of what drawing them adds to the page, and of the code blocks' toolbars
 * show nowhere in its text but in the opening note.
 */
function note(n: number): string {
  const paragraph = `Note ${n} goes on about nothing much, with **bold words** and \`inline code\`. `.repeat(12);
  return [`## Note ${n}`, '', paragraph, '', '```mermaid', `stateDiagram-v2\n  [*] --> Step${n}`, '```', '', '```python', `print(${n})`, '```', '', ''].join('\n');
}

const notes = ['# Notes', '', '## The diagram index', '', 'Copy the python snippets below.', '', ...Array.from({ length: NOTES }, (_, n) => note(n + 1))].join('\n');

describe('find in a reader showing diagrams and code', () => {
  let app: RunningApp;

  beforeAll(async () => {
    const folder = fixtureFolder({ 'notes.md': notes });
    app = await launchApp({ files: [join(folder, 'notes.md')] });
    // The blocks on screen are finished: their diagrams drawn and their code coloured.
    await app.session.run(
      waitFor(
        `document.querySelector('.reader-scroll[aria-busy="false"] .markdown-body .mermaid-block[data-rendered="1"]') && document.querySelector('.markdown-body code[data-hl]')`,
        120000,
      ),
    );
    // The notes far down are not in the page: find reads them from their HTML.
    expect(await app.session.run<boolean>(`return !!document.getElementById('h-note-${NOTES}');`)).toBe(false);
    await app.session.focusWindow();
    await app.session.chord(Keys.control, 'f');
    await app.session.run(waitFor(`document.activeElement?.matches(${JSON.stringify(findInput)})`));
  });
  afterAll(async () => {
    await app?.close();
  });

  // What the counter says for a query, and the text of the current match and of every painted one.
  async function found(query: string): Promise<{ counter: string; current: string; painted: string[] }> {
    return app.session.run(`
      const input = document.querySelector(${JSON.stringify(findInput)});
      input.value = ${JSON.stringify(query)};
      input.dispatchEvent(new Event('input', { bubbles: true }));
      // The search waits for typing to pause, saying so, before it counts anew.
      ${waitFor(`${counter} === '…'`)};
      const counterText = ${waitFor(`/^(\\d+ of|No matches)/.test(${counter}) && ${counter}`)};
      const current = ${waitFor(`CSS.highlights.get('reader-find-current')`)};
      return {
        counter: counterText,
        current: [...current].map(String).join('|'),
        painted: [...new Set([...CSS.highlights.get('reader-find')].map((range) => range.toString().toLowerCase()))],
      };
    `);
  }

  // Where Enter takes the current match: the counter and the match's text, once the match is drawn in view.
  async function stepOn(): Promise<{ counter: string; current: string }> {
    const before = await app.session.run<string>(`return ${counter};`);
    await app.session.sendKeys(findInput, Keys.enter);
    const moved = before === '1 of 1' ? 'true' : `${counter} !== ${JSON.stringify(before)}`;
    const shown = `((range) => {
      const rect = range.getBoundingClientRect();
      const view = document.querySelector('.reader-scroll').getBoundingClientRect();
      return rect.width > 0 && rect.height > 0 && rect.top >= view.top && rect.bottom <= view.bottom && range;
    })`;
    return app.session.run(`
      const range = ${waitFor(`${moved} && [...CSS.highlights.get('reader-find-current') ?? []].map(${shown})[0]`)};
      return { counter: ${counter}, current: range.toString() };
    `);
  }

  it.each([
    { query: 'diagram', counter: '1 of 1', current: 'diagram', next: '1 of 1' },
    { query: 'copy', counter: '1 of 1', current: 'Copy', next: '1 of 1' },
    { query: 'python', counter: '1 of 1', current: 'python', next: '1 of 1' },
    { query: 'print', counter: `1 of ${NOTES}`, current: 'print', next: `2 of ${NOTES}` },
  ])('$query counts what the reader shows, and Enter lands on a match drawn in view', async ({ query, counter: expected, current, next }) => {
    expect(await found(query)).toEqual({ counter: expected, current, painted: [query] });
    expect(await stepOn()).toEqual({ counter: next, current });
  });
});
