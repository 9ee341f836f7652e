// Opening a 5 MB Markdown file in the real program: how soon the first screen of rendered
// text and the whole document are on screen, beside the engine's own conversion time of the
// whole text and of the first part alone in the same page, and the longest main-thread task.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-md-open

import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { build, type Rollup } from 'vite';
import { afterAll, beforeAll, it } from 'vitest';
import { fixtureFolder, launchApp, secondLaunch, type RunningApp } from '../e2e/app';
import { mixedCorpus } from './corpus.mjs';
import { benchFigures } from './figures.mjs';
import { taskGapProbe } from './task-gaps';

// SIZE_MB=n opens a document of about n MB instead.
const size = Number(process.env.SIZE_MB ?? 5) * 1024 * 1024;
const rounds = 3;

let app: RunningApp;
let folder: string;
let path: string;
let lastHeading: string;

/** The engine's converter as one script that leaves it on the page's window. */
async function converterScript(): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: true,
      lib: { entry: resolve(__dirname, 'md-open-converter.ts'), formats: ['iife'], name: 'NivraConverter' },
    },
  })) as Rollup.RollupOutput[];
  const chunk = output[0].output.find((item) => item.type === 'chunk')!;
  return `${chunk.code}\nwindow.__nivraConverter = NivraConverter;`;
}

beforeAll(async () => {
  folder = fixtureFolder({});
  path = join(folder, 'large.md');
  const text = mixedCorpus(size);
  writeFileSync(path, text);
  lastHeading = [...text.matchAll(/^#{1,6} (.+)$/gm)].at(-1)![1];
  app = await launchApp();
  await app.session.setTimeouts(280000);
  await app.session.execute(await converterScript());
});
afterAll(async () => {
  await app?.close();
});

interface Figures {
  start: number;
  read: number;
  posted: number;
  firstAnswer: number;
  wholeAnswer: number;
  first: number;
  firstPainted: number;
  whole: number;
  wholePainted: number;
  outlined: number;
  navigable: number;
  navigablePainted: number;
  longest: number;
  longestAt: number;
  longTaskEntries: boolean;
  tasks: [number, number][];
}

it('opens a 5 MB Markdown file', async () => {
  await app.session.run(`
    const b = (window.__mdBench = { start: performance.now(), read: 0, posted: 0, firstAnswer: 0, wholeAnswer: 0, first: 0, firstPainted: 0, whole: 0, wholePainted: 0, outlined: 0, navigable: 0, navigablePainted: 0, longest: 0, longestAt: 0, longTaskEntries: false, tasks: [] });
    const painted = (key) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (b[key] = performance.now());
      channel.port2.postMessage(null);
    });
    // WebKitGTK has no long-task entries; then the widest gap between zero-delay timer ticks stands in.
    b.longTaskEntries = (PerformanceObserver.supportedEntryTypes ?? []).includes('longtask');
    if (b.longTaskEntries) {
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) if (entry.duration > b.longest) { b.longest = entry.duration; b.longestAt = entry.startTime - b.start; }
      }).observe({ type: 'longtask' });
    } else ${taskGapProbe('b.navigablePainted')}
    // The bridge reads the answer's body through the page's fetch; the read ends when the
    // last chunk has been taken.
    const fetchFromHost = window.fetch;
    window.fetch = async (...args) => {
      const response = await fetchFromHost(...args);
      if (b.read || !String(args[0]).includes('read_file') || !response.body) return response;
      const body = response.body.pipeThrough(new TransformStream({ flush: () => void (b.read = performance.now()) }));
      Object.defineProperty(response, 'body', { value: body });
      return response;
    };
    // The render worker was started at launch; its requests and answers are stamped here.
    const postToWorker = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (...args) {
      if (!b.posted) {
        b.posted = performance.now();
        this.addEventListener('message', (event) => {
          if (event.data.part === 'first' && !b.firstAnswer) b.firstAnswer = performance.now();
          if (event.data.part === 'whole' && !b.wholeAnswer) b.wholeAnswer = performance.now();
        });
      }
      return postToWorker.apply(this, args);
    };
    // Navigable: the whole render is in the reader's list of blocks (the reader no longer busy),
    // so End, jumps and find reach every block, and the outline's last row is the last heading.
    const outlined = () => {
      const rows = document.querySelectorAll('main .outline [role=treeitem] .text');
      return !document.querySelector('main .outline') || rows[rows.length - 1]?.textContent === ${JSON.stringify(lastHeading)};
    };
    const observer = new MutationObserver(() => {
      const article = document.querySelector('.markdown-body');
      const scroll = document.querySelector('.reader-scroll');
      if (!article || !article.firstElementChild) return;
      const now = performance.now();
      if (!b.first) { b.first = now; painted('firstPainted'); }
      if (!b.whole && scroll.getAttribute('aria-busy') === 'false') {
        b.whole = now;
        painted('wholePainted');
      }
      if (!b.outlined && outlined()) b.outlined = now;
      if (b.whole && b.outlined) {
        b.navigable = now;
        painted('navigablePainted');
        observer.disconnect();
      }
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-busy'] });
  `);
  await secondLaunch([path], folder);
  const figures = await app.session.run<Figures>(`
    const deadline = performance.now() + 270000;
    while (!window.__mdBench.navigablePainted && performance.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    return window.__mdBench;
  `);
  const conversion = await app.session.run<{
    length: number;
    htmlLength: number;
    firstLength: number;
    wholeCold: number;
    wholeMs: number;
    firstMs: number;
    postMs: number;
  }>(`
    const bytes = await window.__NIVRA_SHELL__.invoke('read_file', { path: ${JSON.stringify(path)} });
    const text = new TextDecoder().decode(bytes);
    const { convertMarkdown, convertFirstPart, firstPartEnd } = window.__nivraConverter;
    const options = { boldAsHeadings: true, math: true };
    const end = firstPartEnd(text) ?? 0;
    const timed = (run) => { const start = performance.now(); run(); return performance.now() - start; };
    const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
    const wholeCold = timed(() => convertMarkdown(text, options));
    const wholeMs = median(Array.from({ length: ${rounds} }, () => timed(() => convertMarkdown(text, options))));
    const firstMs = median(Array.from({ length: ${rounds * 3} }, () => timed(() => convertFirstPart(text, end, options))));
    // A worker's answer is copied out of a message on the page's thread; this posts one within the page.
    const html = convertMarkdown(text, options).html;
    const channel = new MessageChannel();
    const posted = performance.now();
    const postMs = await new Promise((resolve) => {
      channel.port2.onmessage = () => resolve(performance.now() - posted);
      channel.port1.postMessage(html);
    });
    channel.port1.close();
    return { length: text.length, htmlLength: html.length, firstLength: end, wholeCold, wholeMs, firstMs, postMs };
  `);
  const since = (at: number) => (at ? at - figures.start : NaN);
  const ms = (value: number) => `${value.toFixed(0).padStart(7)} ms`;
  const read = since(figures.read);
  const firstScreen = since(figures.firstPainted);
  const whole = since(figures.wholePainted);
  const navigable = since(figures.navigablePainted);
  console.log(`Markdown file of ${(conversion.length / 1048576).toFixed(1)} M characters (mixed corpus), opened by a second launch:`);
  console.log(`  file read (read_file answered)           ${ms(read)}`);
  console.log(`  text posted to the render worker         ${ms(since(figures.posted))}`);
  console.log(`  first part's answer received             ${ms(since(figures.firstAnswer))}`);
  console.log(`  first part placed in the reader          ${ms(since(figures.first))}`);
  console.log(`  first screen of rendered text painted    ${ms(firstScreen)}  (first part: ${conversion.firstLength} characters)`);
  console.log(`  whole document's answer received         ${ms(since(figures.wholeAnswer))}`);
  console.log(`  whole document placed in the reader      ${ms(since(figures.whole))}`);
  console.log(`  whole document rendered and painted      ${ms(whole)}`);
  console.log(`  outline complete (last heading listed)   ${ms(since(figures.outlined))}`);
  console.log(`  whole document navigable, painted        ${ms(navigable)}  (every block listed and the outline complete)`);
  console.log(`  engine conversion of the whole, in page  ${ms(conversion.wholeMs)}  (first, cold run ${conversion.wholeCold.toFixed(0)} ms)`);
  console.log(`  engine conversion of the first part      ${ms(conversion.firstMs)}`);
  console.log(
    `  the whole HTML through a message        ${ms(conversion.postMs)}  (${(conversion.htmlLength / 1048576).toFixed(1)} M characters, posted and received in the page)`,
  );
  console.log(
    `  longest main-thread task on the way      ${ms(figures.longest)}  (from ${figures.longestAt.toFixed(0)} ms; ${figures.longTaskEntries ? 'long-task entries' : 'timer gap probe'}; goal ≤ 100 ms)`,
  );
  console.log(`  main-thread tasks over 100 ms (from, ms)  ${figures.tasks.map(([from, length]) => `${from}+${length}`).join(' ')}`);
  console.log(`  first screen / (read + first part)       ${(firstScreen / (read + conversion.firstMs)).toFixed(2).padStart(7)}    (goal ≤ 1.5)`);
  console.log(`  whole / whole conversion (warm, cold)    ${(whole / conversion.wholeMs).toFixed(2).padStart(7)}, ${(whole / conversion.wholeCold).toFixed(2)}`);
  console.log(
    `  navigable / whole conversion (warm, cold) ${(navigable / conversion.wholeMs).toFixed(2).padStart(6)}, ${(navigable / conversion.wholeCold).toFixed(2)} (goal ≤ 1.5)`,
  );
  const figure = benchFigures('host-md-open');
  const at = `${Math.round(conversion.length / 1048576)}mb`;
  figure(`${at}-file-read-ms`, read);
  figure(`${at}-first-screen-painted-ms`, firstScreen);
  figure(`${at}-whole-answer-received-ms`, since(figures.wholeAnswer));
  figure(`${at}-whole-placed-ms`, since(figures.whole));
  figure(`${at}-outline-complete-ms`, since(figures.outlined));
  figure(`${at}-navigable-painted-ms`, navigable);
  figure(`${at}-conversion-warm-ms`, conversion.wholeMs);
  figure(`${at}-conversion-cold-ms`, conversion.wholeCold);
  figure(`${at}-first-part-conversion-ms`, conversion.firstMs);
  figure(`${at}-longest-task-ms`, figures.longest);
  figure(`${at}-first-screen-to-read-and-first-part`, firstScreen / (read + conversion.firstMs));
  figure(`${at}-navigable-to-conversion-warm`, navigable / conversion.wholeMs);
  figure(`${at}-navigable-to-conversion-cold`, navigable / conversion.wholeCold);
});
