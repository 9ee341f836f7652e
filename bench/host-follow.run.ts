// Following the end of a 50 MB Markdown transcript that another program appends 1 KB to ten
// times a second for a minute: the longest main-thread task meanwhile (timer gap probe), how
// the page took the changes in (reads of the gained bytes against whole reads), and the
// process tree's Pss growth against the text appended. IN_BACKGROUND=1 shows a second
// document while the file grows, and the transcript again once it stopped.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-follow

import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from '../e2e/app';
import { waitFor } from '../e2e/page';
import { processTree, pssKb } from './process-tree';
import { taskGapProbe } from './task-gaps';
import { benchFigures } from './figures.mjs';

const MB = 1024 * 1024;
// SIZE_MB and SECONDS change the file's size and how long it grows.
const size = Number(process.env.SIZE_MB ?? 50) * MB;
const seconds = Number(process.env.SECONDS_GROWING ?? 60);
const inBackground = process.env.IN_BACKGROUND === '1';
const APPEND_BYTES = 1024;
const APPEND_EVERY_MS = 100;
const appends = (seconds * 1000) / APPEND_EVERY_MS;
const SETTLE_LIMIT_MS = 30000;

const scroller = '.reader-pane .large-text .scroller';
const toggle = '.status button.follow';
const atEnd = `(() => { const pane = document.querySelector('${scroller}'); return pane.scrollTop >= pane.scrollHeight - pane.clientHeight - 2; })()`;

let app: RunningApp;
let path: string;
let notesPath: string;

/** Transcript lines of about 90 bytes, numbered, up to `bytes`. */
function transcript(bytes: number): string {
  const lines: string[] = [];
  let length = 0;
  for (let n = 1; length < bytes; n += 1) {
    const line = `[step ${n}] The tool read a file, wrote its plan and went on to the next part of the task.\n`;
    lines.push(line);
    length += line.length;
  }
  return lines.join('');
}

function treePssMb(root: number): number {
  let kb = 0;
  for (const pid of processTree(root)) {
    try {
      kb += pssKb(pid);
    } catch {
      // The process ended while it was being read.
    }
  }
  return kb / 1024;
}

/** The tree's Pss once three readings a second apart agree within 0.5 %, or at the limit. */
async function settledPssMb(root: number): Promise<number> {
  const readings: number[] = [];
  for (const end = Date.now() + SETTLE_LIMIT_MS; ;) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    readings.push(treePssMb(root));
    const recent = readings.slice(-3);
    if ((recent.length === 3 && Math.max(...recent) - Math.min(...recent) <= Math.max(...recent) * 0.005) || Date.now() > end) {
      return readings[readings.length - 1];
    }
  }
}

/** User and system CPU seconds of the whole tree so far. */
function treeCpuSeconds(root: number): number {
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // The process ended while it was being read.
    }
  }
  return ticks / 100;
}

/** Another program appending one numbered 1 KB line every tenth of a second. */
function grow(file: string): Promise<void> {
  const script = `
    const { appendFileSync } = require('node:fs');
    let n = 0;
    const timer = setInterval(() => {
      n += 1;
      const head = 'appended line ' + n + ' ';
      appendFileSync(process.argv[1], head + '.'.repeat(${APPEND_BYTES} - 1 - head.length) + '\\n');
      if (n === ${appends}) clearInterval(timer);
    }, ${APPEND_EVERY_MS});`;
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, ['-e', script, file], { stdio: 'ignore' });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`the appending program ended with ${code}`))));
  });
}

beforeAll(async () => {
  const folder = fixtureFolder({});
  path = join(folder, 'transcript.md');
  writeFileSync(path, transcript(size));
  notesPath = join(folder, 'notes.md');
  writeFileSync(notesPath, '# Notes\n\nShown while the transcript grows behind it.\n');
  app = await launchApp({ files: inBackground ? [path, notesPath] : [path] });
  await app.session.setTimeouts(280000);
});
afterAll(async () => {
  await app?.close();
});

const tabOf = (file: string) => `document.querySelector('[role="tab"][title="${file}"]')`;

it('follows a 50 MB file growing by 1 KB ten times a second', async () => {
  await app.session.run(`
    ${inBackground ? `${waitFor(tabOf(path))}.click();` : ''}
    ${waitFor(`document.querySelector('${scroller}')?.getAttribute('aria-busy') === 'false'`, 240000)};
    document.querySelector('${toggle}').click();
    ${waitFor(`document.querySelector('${toggle}').getAttribute('aria-pressed') === 'true' && ${atEnd}`, 60000)};
  `);
  if (inBackground) {
    await app.session.run(`
      ${waitFor(tabOf(notesPath))}.click();
      ${waitFor(`[...document.querySelectorAll('.reader-pane h1')].some((h) => h.textContent === 'Notes')`)};
    `);
  }
  const before = await settledPssMb(app.pid());
  await app.session.run(`
    const b = (window.__followBench = { start: performance.now(), longest: 0, longestAt: 0, tasks: [], reads: 0, readsFrom: 0, stop: false });
    ${taskGapProbe('b.stop')}
    const fetchFromHost = window.fetch;
    window.fetch = (...args) => {
      const url = String(args[0]);
      if (url.includes('read_file_from')) b.readsFrom += 1;
      else if (url.includes('read_file')) b.reads += 1;
      return fetchFromHost(...args);
    };
  `);
  const cpuBefore = treeCpuSeconds(app.pid());
  await grow(path);
  const figures = await app.session.run<{
    longest: number;
    longestAt: number;
    tasks: [number, number][];
    reads: number;
    readsFrom: number;
    following: string;
    caughtUpMs: number;
  }>(`
    const b = window.__followBench;
    const ended = performance.now();
    ${inBackground ? `${tabOf(path)}.click();` : ''}
    ${waitFor(`[...document.querySelectorAll('${scroller} .row')].some((row) => row.textContent.includes('appended line ${appends} ')) && ${atEnd}`, 120000)};
    b.stop = true;
    return { ...b, following: document.querySelector('${toggle}').getAttribute('aria-pressed'), caughtUpMs: performance.now() - ended };
  `);
  const cpu = treeCpuSeconds(app.pid()) - cpuBefore;
  const after = await settledPssMb(app.pid());
  const appendedMb = (appends * APPEND_BYTES) / MB;
  const growth = after - before;
  console.log(
    `Following a ${(size / MB).toFixed(0)} MB Markdown transcript (shown as plain text${inBackground ? ', in a background tab' : ''}) while another program appends ${APPEND_BYTES} bytes every ${APPEND_EVERY_MS} ms for ${seconds} s:`,
  );
  console.log(
    `  longest main-thread task                 ${figures.longest.toFixed(0).padStart(7)} ms  (from ${(figures.longestAt / 1000).toFixed(1)} s; timer gap probe; goal ≤ 100 ms)`,
  );
  console.log(`  tasks over 100 ms (from s, ms)           ${figures.tasks.map(([from, length]) => `${(from / 1000).toFixed(1)}+${length}`).join(' ') || 'none'}`);
  console.log(`  reads of the gained bytes, whole reads   ${figures.readsFrom}, ${figures.reads}`);
  console.log(`  last line shown at the end after         ${figures.caughtUpMs.toFixed(0).padStart(7)} ms  (following still on: ${figures.following})`);
  console.log(`  CPU time of the process tree meanwhile   ${cpu.toFixed(1).padStart(7)} s`);
  console.log(`  Pss of the tree, settled, before/after   ${before.toFixed(1)} MB / ${after.toFixed(1)} MB`);
  console.log(`  growth against the text appended         ${growth.toFixed(2)} MB / ${appendedMb.toFixed(2)} MB = ${(growth / appendedMb).toFixed(2)} ×  (goal ≤ 2 ×)`);
  const figure = benchFigures('host-follow');
  const at = `${(size / MB).toFixed(0)}mb${inBackground ? '-background' : ''}`;
  figure(`${at}-longest-task-ms`, figures.longest);
  figure(`${at}-tasks-over-100-ms`, figures.tasks.length);
  figure(`${at}-gained-bytes-reads`, figures.readsFrom);
  figure(`${at}-whole-reads`, figures.reads);
  figure(`${at}-caught-up-ms`, figures.caughtUpMs);
  figure(`${at}-cpu-s`, cpu);
  figure(`${at}-pss-growth-to-appended`, growth / appendedMb);
});
