// Opening a 100 MB JSON file in the real program: time until the window shows the building
// state and until the tree is shown, the web process's peak memory, and the longest gap in
// the page's event loop (its longest main-thread task) while the file is read and parsed.
//
//   xvfb-run -a dbus-run-session -- npx vitest run --config bench/host.vitest.config.ts host-json-open

import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { binary, fixtureFolder, launchApp, secondLaunch, type RunningApp } from '../e2e/app';
import { benchFigures } from './figures.mjs';
import { cityRecords } from './json-corpus.mjs';

// SIZE_MB=n opens a smaller file; the default is the program's read limit.
const size = Number(process.env.SIZE_MB ?? 100) * 1024 * 1024;

let app: RunningApp;
let folder: string;
let path: string;

/** Whether one of the process's ancestors runs this program's binary. */
function startedByProgram(pid: string): boolean {
  for (let current = pid; current !== '0' && current !== '1';) {
    const parent = /^PPid:\s*(\d+)/m.exec(readFileSync(`/proc/${current}/status`, 'utf8'))?.[1] ?? '0';
    if (parent !== '0' && readFileSync(`/proc/${parent}/cmdline`, 'utf8').startsWith(binary)) return true;
    current = parent;
  }
  return false;
}

/** Peak resident memory of the web processes this program started, in MB. */
function webProcessPeakMb(): number {
  let peak = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      if (!/^Name:\s*WebKitWebProces/m.test(status) || !startedByProgram(entry)) continue;
      const hwm = Number(/^VmHWM:\s*(\d+)/m.exec(status)?.[1] ?? 0);
      peak = Math.max(peak, hwm / 1024);
    } catch {
      // The process ended while it was being read.
    }
  }
  return peak;
}

beforeAll(async () => {
  folder = fixtureFolder({});
  path = join(folder, 'large.json');
  writeFileSync(path, cityRecords(size));
  app = await launchApp();
  await app.session.setTimeouts(280000);
});
afterAll(async () => {
  await app?.close();
});

it('opens a 100 MB JSON file', async () => {
  await app.session.run(`
    const b = (window.__jsonBench = { start: performance.now(), building: 0, parsed: 0, tree: 0, longest: 0, longestParsing: 0, longestAt: 0, long: [] });
    let last = performance.now();
    const beat = () => {
      const now = performance.now();
      const gap = now - last;
      last = now;
      if (gap > 50) b.long.push([now - gap - b.start, gap]);
      if (gap > b.longest) {
        b.longest = gap;
        b.longestAt = now - gap - b.start;
      }
      // A task that ended by showing the building state belongs to reading, not parsing.
      if (b.building && now - gap >= b.building && !b.parsed) b.longestParsing = Math.max(b.longestParsing, gap);
      if (!b.tree) setTimeout(beat, 0);
    };
    setTimeout(beat, 0);
    const observer = new MutationObserver(() => {
      const now = performance.now();
      const status = document.querySelector('.status')?.textContent ?? '';
      if (!b.building && status.includes('Reading structure…')) b.building = now;
      // Texts over ten million characters open in the Text view; the tree is one click away.
      // The click is a task of its own, as a user's would be, not part of the task that showed the result.
      if (b.building && !b.parsed && status.includes('Valid JSON')) {
        b.parsed = now;
        setTimeout(() => [...document.querySelectorAll('.json-view [role=radio]')].find((button) => button.textContent.trim() === 'Tree')?.click(), 0);
      }
      if (!b.tree && document.querySelector('.json-view [role=treeitem]')) {
        b.tree = now;
        observer.disconnect();
      }
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  `);
  await secondLaunch([path], folder);
  const figures = await app.session.run<{
    start: number;
    building: number;
    parsed: number;
    tree: number;
    longest: number;
    longestAt: number;
    longestParsing: number;
    long: [number, number][];
  }>(`
    const deadline = performance.now() + 270000;
    while (!window.__jsonBench.tree && performance.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    return window.__jsonBench;
  `);
  const since = (at: number) => (at ? `${(at - figures.start).toFixed(0).padStart(7)} ms` : '   never');
  console.log(`JSON file of ${(size / 1048576).toFixed(0)} MB of records, opened by a second launch:`);
  console.log(`  building state shown                 ${since(figures.building)}`);
  console.log(`  structure ready ("Valid JSON")       ${since(figures.parsed)}`);
  console.log(`  tree shown after choosing Tree       ${since(figures.tree)}`);
  console.log(`  web process peak memory              ${webProcessPeakMb().toFixed(0).padStart(7)} MB`);
  console.log(
    `  longest main-thread task, overall    ${figures.longest.toFixed(0).padStart(7)} ms (from ${figures.longestAt.toFixed(0)} ms; reading and decoding included)`,
  );
  console.log(`  longest main-thread task, parsing    ${figures.longestParsing.toFixed(0).padStart(7)} ms (goal ≤ 50 ms)`);
  const long = figures.long.map(([at, ms]) => `${ms.toFixed(0)} ms at ${at.toFixed(0)}`);
  console.log(`  tasks over 50 ms                     ${String(long.length).padStart(7)}${long.length > 0 ? `: ${long.join(', ')}` : ''}`);
  const figure = benchFigures('host-json-open');
  const at = `${(size / 1048576).toFixed(0)}mb`;
  const after = (stamp: number) => (stamp ? stamp - figures.start : null);
  figure(`${at}-building-shown-ms`, after(figures.building));
  figure(`${at}-structure-ready-ms`, after(figures.parsed));
  figure(`${at}-tree-shown-ms`, after(figures.tree));
  figure(`${at}-web-process-peak-mb`, webProcessPeakMb());
  figure(`${at}-longest-task-ms`, figures.longest);
  figure(`${at}-longest-parsing-task-ms`, figures.longestParsing);
  figure(`${at}-tasks-over-50-ms`, figures.long.length);
});
