import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, secondLaunch, type RunningApp } from './app';
import { waitFor } from './page';
import { caretInMiddleParagraph, typingCorpus } from './typing-corpus';
import { Keys } from './webdriver';

// The article's HTML with the finishing pass undone (coloured code back to its text), so
// a reader caught while colouring compares equal to one that has finished. The reader holds
// only the blocks near its view; getting ready to print places them all.
const plainArticle = `(() => {
  dispatchEvent(new Event('beforeprint'));
  const copy = document.querySelector('.markdown-body').cloneNode(true);
  for (const code of copy.querySelectorAll('code[data-hl]')) {
    code.textContent = code.textContent;
    code.removeAttribute('data-hl');
    code.classList.remove('hljs');
  }
  return copy.innerHTML;
})()`;

const bursts = [
  // New paragraphs: the lines after the caret move down.
  `${Keys.enter}${Keys.enter}Typed paragraph one.${Keys.enter}${Keys.enter}Typed paragraph two.`,
  // Same line count, a changed paragraph.
  `${Keys.backspace.repeat(4)}done.`,
  // A list, then the line break after it taken back, and a last mark no earlier text holds.
  `${Keys.enter}${Keys.enter}- typed item${Keys.enter}- second typed item${Keys.enter}${Keys.backspace.repeat(3)}Zq`,
];

describe('typing in split view in a 1 MB document', () => {
  const folder = fixtureFolder({ 'typed.md': typingCorpus() });
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [join(folder, 'typed.md')] });
    await app.session.setTimeouts(280000);
    await app.session.run(waitFor(`document.querySelector('.markdown-body h2')`, 120000));
    await app.session.chord(Keys.control, Keys.shift, 'e');
    await app.session.run(waitFor(`document.querySelector('.editor-pane .cm-line')`, 60000));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the same reader HTML as a full render of the final text', async () => {
    await caretInMiddleParagraph(app.session);
    for (const burst of bursts) await app.session.type(burst, 40);
    // The last burst ends in a mark no earlier text holds: a reader showing it shows the final text.
    await app.session.run(waitFor(`document.querySelector('.markdown-body').textContent.includes('Zq')`, 120000));
    await app.session.chord(Keys.control, 's');
    await app.session.run(waitFor(`!document.title.startsWith('•')`, 60000));
    const saved = readFileSync(join(folder, 'typed.md'), 'utf8');
    expect(saved).toContain('Zq');
    const typed = await app.session.run<string>(`
      return ${plainArticle};
    `);

    // The typed text sits near the top, inside the first part a long document shows before
    // the whole: the reader stops being busy only when the whole is placed.
    writeFileSync(join(folder, 'fresh.md'), saved);
    expect(await secondLaunch([join(folder, 'fresh.md')], folder)).toBe(0);
    const fresh = await app.session.run<string>(`
      ${waitFor(`document.title.startsWith('fresh.md') && document.querySelector('.reader-scroll[aria-busy="false"]') && ${plainArticle}.includes('Zq')`, 120000)};
      return ${plainArticle};
    `);
    let first = 0;
    while (first < typed.length && typed[first] === fresh[first]) first += 1;
    const around = (html: string) => html.slice(Math.max(0, first - 200), first + 200);
    expect(first === typed.length && typed.length === fresh.length ? 'same' : `${around(typed)}\n--- against a full render ---\n${around(fresh)}`).toBe('same');
  });
});
