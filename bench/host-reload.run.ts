// A clean Markdown document open in the reader while another process rewrites one paragraph
// in its middle: time from the end of the write on disk to the changed block painted, for a
// 100 KB and a 5 MB document.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-reload

import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from '../e2e/app';
import { waitFor } from '../e2e/page';
import { Keys } from '../e2e/webdriver';
import { mixedCorpus } from './corpus.mjs';
import { benchFigures } from './figures.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const SIZES = [
  { name: '100 KB', bytes: 100 * 1024, goalMs: 300 },
  { name: '5 MB', bytes: 5 * 1024 * 1024, goalMs: 1000 },
];

/** The paragraph another process rewrites; `version` tells the versions apart on the page. */
const target = (version: number) => `Target paragraph version ${version}: ${'words that another program wrote into the file. '.repeat(6)}`;
const documentText = (bytes: number, version: number) => {
  const half = mixedCorpus(bytes / 2);
  return `${half}\n\n## Middle\n\n${target(version)}\n\n${half}`;
};

let folder: string;
let app: RunningApp | null = null;

beforeAll(() => {
  folder = fixtureFolder({});
});
afterAll(async () => {
  await app?.close();
});

interface Round {
  /**
   * Epoch milliseconds: the write ended, the render of the new text was published (read,
   * decoded and converted), the new text was in the page, its frame was painted, the block was marked.
   */
  written: number;
  rendered: number;
  text: number;
  painted: number;
  marked: number;
}

async function measure(size: (typeof SIZES)[number]): Promise<Round[]> {
  const path = join(folder, `reload-${size.bytes}.md`);
  writeFileSync(path, documentText(size.bytes, 0));
  app = await launchApp({ files: [path] });
  const session = app.session;
  await session.setTimeouts(280000);
  // The find bar brings the paragraph into view, wherever the reader has placed its blocks.
  await session.run(waitFor(`document.querySelector('.markdown-body h2')`, 120000));
  await session.chord(Keys.control, 'f');
  await session.run(waitFor(`document.activeElement?.matches('.find-bar input')`));
  await session.sendKeys('.find-bar input', 'Target paragraph version 0');
  await session.run(waitFor(`document.querySelector('.find-bar .counter')?.textContent === '1 of 1'`, 120000));
  await session.sendKeys('.find-bar input', Keys.escape);
  await session.run(waitFor(`!document.querySelector('.find-bar')`));
  const rounds: Round[] = [];
  for (let version = 1; version <= ROUNDS; version++) {
    // The page stamps with its own clock, turned into the epoch time the write is stamped with.
    await session.run(`
      const stamps = (window.__reloadBench = { rendered: 0, text: 0, painted: 0, marked: 0 });
      const now = () => performance.timeOrigin + performance.now();
      const body = document.querySelector('.markdown-body');
      const wanted = ${JSON.stringify(`Target paragraph version ${version}`)};
      const observer = new MutationObserver(() => {
        const block = [...body.querySelectorAll('p')].find((p) => p.textContent.startsWith(wanted));
        if (!block) return;
        if (!stamps.text) {
          stamps.text = now();
          // The scheduler marks the timeline each time it publishes a render.
          const rendered = performance.getEntriesByName('nivra:rendered').pop();
          stamps.rendered = rendered ? performance.timeOrigin + rendered.startTime : 0;
          // A message posted from the frame's animation callback arrives after that frame's paint.
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => (stamps.painted = now());
            channel.port2.postMessage(0);
          });
        }
        if (block.classList.contains('changed-on-disk')) {
          stamps.marked = now();
          observer.disconnect();
        }
      });
      observer.observe(body, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['class'] });
    `);
    writeFileSync(path, documentText(size.bytes, version));
    const written = Date.now();
    const stamps = await session.run<Omit<Round, 'written'>>(`
      return ${waitFor(`window.__reloadBench.painted && window.__reloadBench.marked && window.__reloadBench`, 120000)};
    `);
    rounds.push({ written, ...stamps });
    // The marks of this round fade before the next write.
    await session.run(waitFor(`!document.querySelector('.markdown-body .changed-on-disk')`, 60000));
  }
  await app.close();
  app = null;
  return rounds;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

it('reloads a rewritten paragraph in place', async () => {
  const print = benchFigures('host-reload');
  for (const size of SIZES) {
    const load = loadavg()[0];
    const rounds = await measure(size);
    const figure = (label: string, pick: (round: Round) => number, slug: string) => {
      const values = rounds.map(pick);
      console.log(
        `  ${label.padEnd(40)} median ${median(values).toFixed(0).padStart(5)} ms, worst ${Math.max(...values)
          .toFixed(0)
          .padStart(5)} ms`,
      );
      const at = size.name.replace(' ', '').toLowerCase();
      print(`${at}-${slug}-median-ms`, median(values));
      print(`${at}-${slug}-worst-ms`, Math.max(...values));
    };
    console.log(`${size.name} document, ${rounds.length} rewrites of one paragraph in its middle (load average ${load.toFixed(1)}):`);
    figure('write end → render published', (round) => round.rendered - round.written, 'render-published');
    figure('write end → new text in the page', (round) => round.text - round.written, 'text-in-page');
    figure('write end → changed block painted', (round) => round.painted - round.written, 'block-painted');
    figure('write end → block marked as changed', (round) => round.marked - round.written, 'block-marked');
    const painted = median(rounds.map((round) => round.painted - round.written));
    console.log(`  goal ≤ ${size.goalMs} ms: ${painted <= size.goalMs ? 'met' : 'missed'} (median ${(painted / size.goalMs).toFixed(2)} × the goal)`);
  }
});
