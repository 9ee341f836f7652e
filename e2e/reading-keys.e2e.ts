import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

const paragraphs = Array.from({ length: 120 }, (_, n) => `Paragraph ${n + 1} with a few words to read.`);
const text = [
  '# Long read',
  '',
  '    indented code',
  '    second line',
  '',
  'After the indented block.',
  '',
  '```js',
  'fenced();',
  '```',
  '',
  ...paragraphs.flatMap((line) => [line, '']),
].join('\n');

describe('reading from the keyboard', () => {
  let app: RunningApp;

  beforeAll(async () => {
    const folder = fixtureFolder({ 'long.md': text });
    app = await launchApp({ files: [join(folder, 'long.md')] });
    await app.session.run(waitFor(`document.querySelector('.markdown-body h1')`));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('Page Down scrolls the launched document without a click first', async () => {
    await app.session.chord(Keys.pageDown);
    const top = await app.session.run<number>(`return ${waitFor(`document.querySelector('.reader-scroll').scrollTop`)};`);
    expect(top).toBeGreaterThan(100);
    await app.session.chord(Keys.home);
    const back = await app.session.run<number>(`return ${waitFor(`document.querySelector('.reader-scroll').scrollTop === 0 && 'top'`)};`);
    expect(back).toBe('top');
  });

  it('an indented code block is a code box with the block spacing below it', async () => {
    const seen = await app.session.run<{ plain: string[]; fenced: string[] }>(`
      const look = (element) => {
        const style = getComputedStyle(element);
        return [style.backgroundColor, style.borderTopStyle, style.marginBottom];
      };
      return {
        plain: look(document.querySelector('.markdown-body > pre')),
        fenced: look(document.querySelector('.markdown-body > .code-block')),
      };
    `);
    expect(seen.plain.slice(0, 2)).toEqual(seen.fenced.slice(0, 2));
    expect(seen.plain[2]).not.toBe('0px');
  });
});
