import { waitFor } from './page';
import { Keys, type WebDriverSession } from './webdriver';

const words = 'reader editor scroll render window table column source marker heading paragraph list fence value'.split(' ');

/** About `megabytes` MB in 20,000 lines a MB: headings, paragraphs, lists, code and tables, the same on every run. */
export function typingCorpus(megabytes = 1): string {
  let seed = 7;
  const next = () => (seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 2 ** 32;
  const phrase = (count: number) => Array.from({ length: count }, () => words[Math.floor(next() * words.length)]).join(' ');
  const lines: string[] = [];
  for (let n = 1; lines.length < 20000 * megabytes; n++) {
    lines.push(`## Part ${n}: ${phrase(3)}`, '');
    lines.push(`${phrase(18)} with **${phrase(2)}** and \`code ${n}\`, then ${phrase(16)}.`, `${phrase(20)}.`, '');
    lines.push(`- ${phrase(8)}`, `- ${phrase(10)}`, `  - ${phrase(6)}`, '');
    lines.push('```ts', `export function part${n}(value: number): number {`, `  return value * ${n} + ${phrase(1).length};`, '}', '```', '');
    lines.push('| Name | Count | Note |', '|------|------:|------|');
    for (let row = 0; row < 3; row++) lines.push(`| ${phrase(1)} | ${n * 10 + row} | ${phrase(4)} |`);
    lines.push('', `> ${phrase(22)}.`, '');
  }
  return lines.join('\n');
}

// Page-side: scrolls the split view's editor to the middle of the document and answers a
// viewport point at the start of a paragraph line there (the End key then moves the caret
// to its end: a click near the right edge may land on the scroll bar instead of the text).
// In a long document the editor draws the lines of a far scroll position after measuring
// them, which may take several frames on a busy machine: the line is waited for.
const middleParagraphPoint = `
  const scroller = document.querySelector('.editor-pane .cm-scroller');
  scroller.scrollTop = scroller.scrollHeight / 2;
  const line = ${waitFor(
    `[...scroller.querySelectorAll('.cm-line')].find((element) => {
    const box = scroller.getBoundingClientRect();
    const rect = element.getBoundingClientRect();
    return rect.top > box.top + box.height / 3 && rect.bottom < box.bottom && /^[a-z]/.test(element.textContent) && element.textContent.length > 40;
  })`,
    60000,
  )};
  const rect = line.getBoundingClientRect();
  return { x: Math.round(rect.left + 10), y: Math.round(rect.top + Math.min(rect.height, 20) / 2) };
`;

/** Puts the split view editor's caret at the end of a paragraph line in the middle of the document, with a real click. */
export async function caretInMiddleParagraph(session: WebDriverSession): Promise<void> {
  const target = await session.run<{ x: number; y: number }>(middleParagraphPoint);
  await session.actions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', origin: 'viewport', x: target.x, y: target.y },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await session.chord(Keys.end);
}
