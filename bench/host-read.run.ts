// read_file of a 100 MB document through the command channel into an ArrayBuffer,
// beside a plain fetch of as many bytes from the page's own scheme, and start-up to
// first paint from the host's step log and the page's paint timing.
//
//   xvfb-run -a dbus-run-session -- npx vitest run --config bench/host.vitest.config.ts

import { closeSync, openSync, ftruncateSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from '../e2e/app';
import { benchFigures } from './figures.mjs';

const size = 100 * 1024 * 1024;
const rounds = 3;
const figure = benchFigures('host-read');

let app: RunningApp;
let path: string;

beforeAll(async () => {
  const folder = fixtureFolder({});
  path = join(folder, 'large.md');
  const fd = openSync(path, 'w');
  ftruncateSync(fd, size);
  closeSync(fd);
  app = await launchApp({ files: [path] });
  await app.session.setTimeouts(280000);
});
afterAll(async () => {
  await app?.close();
});

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rate = (ms: number) => (size / 1048576 / (ms / 1000)).toFixed(0);

it('read_file versus a plain fetch', async () => {
  const timings = await app.session.run<{ command: number[]; fetch: number[] }>(`
    const shell = window.__NIVRA_SHELL__;
    const command = [], plain = [];
    for (let i = 0; i < ${rounds}; i++) {
      let start = performance.now();
      const bytes = await shell.invoke('read_file', { path: ${JSON.stringify(path)} });
      command.push(performance.now() - start);
      if (bytes.byteLength !== ${size}) throw new Error('short read ' + bytes.byteLength);
      start = performance.now();
      const fetched = await (await fetch('/__automation/zeros?size=${size}')).arrayBuffer();
      plain.push(performance.now() - start);
      if (fetched.byteLength !== ${size}) throw new Error('short fetch');
    }
    return { command, fetch: plain };
  `);
  const command = median(timings.command);
  const plain = median(timings.fetch);
  console.log(`read_file 100 MB: median ${command.toFixed(0)} ms (${rate(command)} MB/s) over ${rounds} rounds`);
  console.log(`plain fetch 100 MB from the page's scheme: median ${plain.toFixed(0)} ms (${rate(plain)} MB/s)`);
  figure('read-file-100mb-median-ms', command);
  figure('fetch-100mb-median-ms', plain);
});

it('start-up to first paint', async () => {
  const figures = await app.session.run<{ steps: [string, number][]; start: number; origin: number; paint: number | null }>(`
    const shell = window.__NIVRA_SHELL__;
    const paint = performance.getEntriesByType('paint').find((entry) => entry.name === 'first-contentful-paint')
      ?? performance.getEntriesByType('paint')[0];
    return {
      steps: await shell.invoke('startup_steps'),
      start: await shell.invoke('process_start_ms'),
      origin: performance.timeOrigin,
      paint: paint ? paint.startTime : null,
    };
  `);
  for (const [step, ms] of figures.steps) console.log(`step ${step}: ${ms.toFixed(1)} ms after start`);
  console.log(`page navigation began: ${(figures.origin - figures.start).toFixed(1)} ms after start`);
  figure('navigation-began-ms', figures.origin - figures.start);
  if (figures.paint !== null) {
    console.log(`first paint: ${(figures.origin + figures.paint - figures.start).toFixed(1)} ms after start`);
    figure('first-paint-ms', figures.origin + figures.paint - figures.start);
  } else {
    console.log('first paint: the web view reports no paint timing');
  }
});
