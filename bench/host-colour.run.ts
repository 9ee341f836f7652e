// A document with 500 code blocks and 20 diagrams opened and scrolled end to end in the real
// program: the longest stretch the page's thread was busy (the widest gap between ticks of a
// zero-delay timer) and the time until every block is coloured and every diagram drawn. Then
// the same for a document of blocks that each take seconds to colour, which run past their
// budget and end plain.
//
//   xvfb-run -a dbus-run-session -- npx vitest run --config bench/host.vitest.config.ts host-colour

import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from '../e2e/app';
import { hostileFences, slowCodeDocument } from '../e2e/slow-code';
import { taskGapProbe } from './task-gaps';
import { benchFigures } from './figures.mjs';

const figure = benchFigures('host-colour');
const languages = ['ts', 'python', 'rust', 'go', 'json', 'bash', 'css', 'sql', 'yaml', 'java'];

function benchDocument(): string {
  const parts = ['# Colour bench', ''];
  for (let i = 0; i < 500; i++) {
    const language = languages[i % languages.length];
    const body = Array.from({ length: 12 }, (_, line) => `let value${line} = compute("${i}", ${line}); // note ${line}`).join('\n');
    parts.push(`## Block ${i}`, '', '```' + language, body, '```', '');
    if (i % 25 === 0) {
      parts.push('```mermaid', `graph TD\n  A${i}[Start ${i}] --> B${i}{Check}\n  B${i} -->|yes| C${i}[Done]\n  B${i} -->|no| A${i}`, '```', '');
    }
  }
  return parts.join('\n');
}

let app: RunningApp;

beforeAll(async () => {
  const folder = fixtureFolder({
    'small.md': '# Small\n\nNothing to colour.\n',
    'colour-bench.md': benchDocument(),
    'slow-code.md': slowCodeDocument(),
  });
  app = await launchApp({ files: [join(folder, 'colour-bench.md'), join(folder, 'small.md'), join(folder, 'slow-code.md')] });
  await app.session.setTimeouts(280000);
});
afterAll(async () => {
  await app?.close();
});

it('colours 500 blocks and draws 20 diagrams', async () => {
  const figures = await app.session.run<{ longest: number; finished: number; coloured: number; drawn: number }>(`
    for (let i = 0; i < 400 && !document.querySelector('[role=tab][aria-label="small.md"]'); i++) await new Promise((r) => setTimeout(r, 50));
    document.querySelector('[role=tab][aria-label="small.md"]').click();
    for (let i = 0; i < 400 && !document.querySelector('.markdown-body h1')?.textContent.includes('Small'); i++) await new Promise((r) => setTimeout(r, 50));

    let longest = 0;
    let last = performance.now();
    let ticking = true;
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (ticking) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);

    const start = performance.now();
    document.querySelector('[role=tab][aria-label="colour-bench.md"]').click();
    const scroller = document.querySelector('.reader-scroll');
    const done = () => {
      const codes = document.querySelectorAll('.markdown-body .code-block code');
      const blocks = document.querySelectorAll('.markdown-body .mermaid-block');
      return codes.length === 500 && [...codes].every((c) => c.dataset.hl === '1')
        && blocks.length === 20 && [...blocks].every((b) => b.dataset.rendered === '1' || b.dataset.rendered === 'error');
    };
    while (!done() && performance.now() - start < 240000) {
      scroller.scrollTop = (scroller.scrollTop + 900) % Math.max(1, scroller.scrollHeight);
      await new Promise((r) => requestAnimationFrame(() => r()));
    }
    const finished = performance.now() - start;
    ticking = false;
    return {
      longest: Math.round(longest),
      finished: Math.round(finished),
      coloured: document.querySelectorAll('.markdown-body code.hljs').length,
      drawn: document.querySelectorAll('.markdown-body .mermaid-block[data-rendered="1"]').length,
    };
  `);
  console.log(
    `colour bench: ${figures.coloured} blocks coloured, ${figures.drawn} diagrams drawn; ` +
      `everything finished after ${figures.finished} ms; longest busy stretch ${figures.longest} ms (goal: 50 ms)`,
  );
  figure('colour-finished-ms', figures.finished);
  figure('colour-longest-busy-ms', figures.longest);
});

it(`colours ${hostileFences.length * 2} blocks, half of them too slow to colour`, async () => {
  const figures = await app.session.run<{ longest: number; finished: number; coloured: number; plain: number }>(`
    document.querySelector('[role=tab][aria-label="small.md"]').click();
    for (let i = 0; i < 400 && !document.querySelector('.markdown-body h1')?.textContent.includes('Small'); i++) await new Promise((r) => setTimeout(r, 50));

    const b = { start: performance.now(), longest: 0, longestAt: 0, tasks: [], done: false };
    ${taskGapProbe('b.done')}
    document.querySelector('[role=tab][aria-label="slow-code.md"]').click();
    const done = () => {
      const codes = document.querySelectorAll('.markdown-body .code-block code');
      return codes.length === ${hostileFences.length * 2} && [...codes].every((c) => c.dataset.hl === '1');
    };
    while (!done() && performance.now() - b.start < 240000) await new Promise((r) => setTimeout(r, 20));
    b.done = true;
    return {
      longest: Math.round(b.longest),
      finished: Math.round(performance.now() - b.start),
      coloured: document.querySelectorAll('.markdown-body code.hljs').length,
      plain: document.querySelectorAll('.markdown-body code[data-hl="1"]:not(.hljs)').length,
    };
  `);
  console.log(
    `slow code: ${figures.coloured} blocks coloured, ${figures.plain} past their budget left plain; ` +
      `everything finished after ${figures.finished} ms; longest busy stretch ${figures.longest} ms (goal: 50 ms)`,
  );
  figure('slow-code-plain-blocks', figures.plain);
  figure('slow-code-finished-ms', figures.finished);
  figure('slow-code-longest-busy-ms', figures.longest);
});
