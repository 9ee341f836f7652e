// Memory of the whole process tree (the program, its web and network processes): proportional
// set size (Pss) summed from /proc/<pid>/smaps_rollup, once it has settled. Printed beside a
// bare WebKitGTK window (the engine's MiniBrowser) showing a small static page:
// the start screen, a 1 MB Markdown document and a 5 MB one, each in a fresh program, with the
// time from launch until the whole document was rendered (the reader no longer busy), and
// again once the idle render worker has ended; then the start screen again after 200 small
// files were opened and closed one after the other. SIZES_MB=1,5,20 chooses the sizes;
// LATER_S=60 adds a reading that much later, to tell garbage the engine frees in time from
// memory the page keeps; FILES=n opens and closes n files instead of 200; NIVRA_BINARY=path
// weighs another build, to compare before and after a change.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-memory

import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { binary, fixtureFolder, launchApp, launchBrowser, secondLaunch } from '../e2e/app';
import { press, waitFor } from '../e2e/page';
import { Keys, type WebDriverSession } from '../e2e/webdriver';
import { mixedCorpus } from './corpus.mjs';
import { benchFigures } from './figures.mjs';
import { processTree, pssKb } from './process-tree';

const MB = 1024 * 1024;
const SETTLE_LIMIT_MS = 30000;

interface TreeMemory {
  totalMb: number;
  /** Pss per process name, largest first. */
  parts: [name: string, mb: number][];
  /** The web process's Pss by kind of mapping. */
  web: WebProcessMemory | null;
}

/**
 * A process's Pss split by mapping: mapped files (code and data of libraries, fonts),
 * anonymous executable memory (the script engine's compiled code), shared memory (buffers
 * shared with other processes, such as painted tiles) and the rest of anonymous memory (the
 * script heaps, the DOM, layout and every malloc).
 */
interface WebProcessMemory {
  filesMb: number;
  compiledCodeMb: number;
  sharedMb: number;
  heapMb: number;
  /** Threads by name, to see whether the render worker still runs. */
  threads: string[];
}

function webProcessMemory(pid: string): WebProcessMemory {
  const memory: WebProcessMemory = { filesMb: 0, compiledCodeMb: 0, sharedMb: 0, heapMb: 0, threads: [] };
  let kind: keyof Omit<WebProcessMemory, 'threads'> = 'heapMb';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ (\S{4}) \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (mapping) {
      const [, permissions, name] = mapping;
      if (name.startsWith('/dev/shm') || name.startsWith('/memfd:') || permissions[3] === 's') kind = 'sharedMb';
      else if (name.startsWith('/')) kind = 'filesMb';
      else if (permissions[2] === 'x') kind = 'compiledCodeMb';
      else kind = 'heapMb';
      continue;
    }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (pss) memory[kind] += Number(pss[1]) / 1024;
  }
  memory.threads = readdirSync(`/proc/${pid}/task`).map((task) => readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim());
  return memory;
}

function treeMemory(root: number): TreeMemory {
  const byName = new Map<string, number>();
  let web: WebProcessMemory | null = null;
  for (const pid of processTree(root)) {
    try {
      const kb = pssKb(pid);
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      byName.set(name, (byName.get(name) ?? 0) + kb / 1024);
      if (name === 'WebKitWebProces') web = webProcessMemory(pid);
    } catch {
      // The process ended while it was being read.
    }
  }
  const parts = [...byName].sort((a, b) => b[1] - a[1]);
  return { totalMb: parts.reduce((sum, [, mb]) => sum + mb, 0), parts, web };
}

/** The tree's memory once three readings a second apart agree within 1 %, or at the limit. */
async function settledMemory(root: number): Promise<TreeMemory> {
  const readings: TreeMemory[] = [];
  for (const end = Date.now() + SETTLE_LIMIT_MS; ;) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    readings.push(treeMemory(root));
    const recent = readings.slice(-3).map((reading) => reading.totalMb);
    if ((recent.length === 3 && Math.max(...recent) - Math.min(...recent) <= Math.max(...recent) * 0.01) || Date.now() > end) {
      return readings[readings.length - 1];
    }
  }
}

const WORKER_THREAD = 'WebCore: Worker';
const WORKER_END_LIMIT_MS = 60000;

/** Waits until the web process runs no worker thread, or the limit has passed; answers the wait in ms. */
async function workerEnded(root: number): Promise<number | null> {
  const start = Date.now();
  while (treeMemory(root).web?.threads.includes(WORKER_THREAD)) {
    if (Date.now() - start > WORKER_END_LIMIT_MS) return null;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  return Date.now() - start;
}

/**
 * Waits until the reader shows the whole document: its whole render is in and placed (the
 * reader is busy until then) and the outline lists its sections. The reader lays out only
 * the screens around the view, so the last section is not looked for in the article.
 */
async function rendered(session: WebDriverSession): Promise<void> {
  await session.run(
    `${waitFor(`document.querySelector('.reader-scroll[aria-busy=false] .markdown-body h1, .reader-scroll[aria-busy=false] .markdown-body h2') && document.querySelector('main .outline [role=treeitem]')`, 240000)};`,
  );
}

const sizes = (process.env.SIZES_MB ?? '1,5').split(',').map(Number);
const laterMs = Number(process.env.LATER_S ?? 0) * 1000;
const fileCount = Number(process.env.FILES ?? 200);
const program = process.env.NIVRA_BINARY || binary;

interface Figure {
  label: string;
  memory: TreeMemory;
  textMb?: number;
  renderedMs?: number;
  /** The same program `LATER_S` seconds after `memory` was read. */
  later?: TreeMemory;
  /** The same program once the render worker has ended, and how long after `memory` that was. */
  workerEnd?: { memory: TreeMemory; waitedMs: number | null };
  /** The same program after the rendered article's content was removed from the page. */
  withoutArticle?: TreeMemory;
  /** Then after the document's tab was closed, which lets go of its text and render. */
  closed?: TreeMemory;
}
const figures: Figure[] = [];

it('a bare WebKitGTK window showing a static page', async () => {
  const page = join(fixtureFolder({}), 'static.html');
  writeFileSync(page, '<!doctype html><meta charset="utf-8"><title>Static</title><h1>A static page</h1><p>Some text.</p>');
  const browser = await launchBrowser();
  try {
    await browser.session.navigate(`file://${page}`);
    await browser.session.run(`${waitFor(`document.querySelector('h1')`)};`);
    figures.push({ label: 'bare WebKitGTK window (MiniBrowser)', memory: await settledMemory(browser.pid()) });
  } finally {
    await browser.close();
  }
});

it('the start screen', async () => {
  const app = await launchApp({ binary: program });
  try {
    await app.session.run(`${waitFor(`document.querySelector('.start')`)};`);
    figures.push({ label: 'start screen', memory: await settledMemory(app.pid()) });
  } finally {
    await app.close();
  }
});

it.each(sizes)('a %i MB Markdown document', async (size) => {
  const text = mixedCorpus(size * MB);
  const path = join(fixtureFolder({}), `mixed-${size}.md`);
  writeFileSync(path, text);
  const launched = Date.now();
  const app = await launchApp({ binary: program, files: [path] });
  try {
    await app.session.setTimeouts(280000);
    await rendered(app.session);
    const renderedMs = Date.now() - launched;
    const memory = await settledMemory(app.pid());
    let later: TreeMemory | undefined;
    if (laterMs > 0) {
      await new Promise((resolve) => setTimeout(resolve, laterMs));
      later = treeMemory(app.pid());
    }
    const waitedMs = await workerEnded(app.pid());
    const workerEnd = { memory: await settledMemory(app.pid()), waitedMs };
    // What the page holds beside the article's DOM and layout shows once they are gone.
    await app.session.run(`document.querySelector('.markdown-body').replaceChildren();`);
    const withoutArticle = await settledMemory(app.pid());
    await app.session.chord(Keys.control, 'w');
    await app.session.run(`${waitFor(`document.querySelector('.start')`)};`);
    const closed = await settledMemory(app.pid());
    figures.push({
      label: `${size} MB Markdown document, read mode`,
      memory,
      textMb: Buffer.byteLength(text) / MB,
      renderedMs,
      later,
      workerEnd,
      withoutArticle,
      closed,
    });
  } finally {
    await app.close();
  }
});

// Each file holds a code block and a diagram of its own, so the colouring and diagram caches
// see new content with every file.
function smallFile(index: number): string {
  return [`# File ${index}`, '', '```js', `const file = ${index};`, '```', '', '```mermaid', `graph TD; A${index} --> B${index}`, '```', '', mixedCorpus(20 * 1024)].join(
    '\n',
  );
}

it(`the start screen after ${fileCount} files were opened and closed`, async () => {
  const folder = fixtureFolder({});
  const paths = Array.from({ length: fileCount }, (_, index) => {
    const path = join(folder, `file-${index}.md`);
    writeFileSync(path, smallFile(index));
    return path;
  });
  const app = await launchApp({ binary: program });
  try {
    await app.session.run(`${waitFor(`document.querySelector('.start')`)};`);
    const before = await settledMemory(app.pid());
    for (const [index, path] of paths.entries()) {
      await secondLaunch([path], folder);
      await app.session.run(
        `${waitFor(`[...document.querySelectorAll('.reader-scroll[aria-busy=false] .markdown-body h1')].some((heading) => heading.textContent === 'File ${index}')`, 60000)};`,
      );
      await app.session.run(`${press('w', { ctrl: true })} ${waitFor(`document.querySelector('.start')`)};`);
    }
    await workerEnded(app.pid());
    figures.push({ label: `start screen, then ${fileCount} files opened and closed`, memory: before, closed: await settledMemory(app.pid()) });
  } finally {
    await app.close();
  }
});

function webLine({ web }: TreeMemory): string {
  if (!web) return '';
  const threads = new Map<string, number>();
  for (const name of web.threads) threads.set(name, (threads.get(name) ?? 0) + 1);
  const named = [...threads].map(([name, count]) => (count > 1 ? `${name} ×${count}` : name)).join(', ');
  return `web process: heap ${web.heapMb.toFixed(0)}, compiled code ${web.compiledCodeMb.toFixed(0)}, files ${web.filesMb.toFixed(0)}, shared ${web.sharedMb.toFixed(0)}; threads: ${named}`;
}

it('prints the figures', () => {
  const bare = figures.find(({ label }) => label.startsWith('bare'))?.memory.totalMb ?? NaN;
  const start = figures.find(({ label }) => label === 'start screen')?.memory.totalMb ?? NaN;
  console.log('Pss of the whole process tree, settled (MB):');
  const figure = benchFigures('host-memory');
  for (const { label, memory, textMb, renderedMs, later, workerEnd, withoutArticle, closed } of figures) {
    const ratio = `${(memory.totalMb / bare).toFixed(2)} × bare, ${(memory.totalMb / start).toFixed(2)} × the start screen`;
    const text = textMb === undefined ? '' : `, text ${textMb.toFixed(1)} MB`;
    const time = renderedMs === undefined ? '' : `, launch to whole document rendered ${(renderedMs / 1000).toFixed(1)} s`;
    console.log(`  ${label.padEnd(40)} ${memory.totalMb.toFixed(0).padStart(6)}  (${ratio}${text}${time})`);
    console.log(`    ${memory.parts.map(([name, mb]) => `${name} ${mb.toFixed(0)}`).join(', ')}`);
    console.log(`    ${webLine(memory)}`);
    const slug = label.toLowerCase().replace(/[^a-z0-9]+/g, '-');
    figure(`${slug}-pss-mb`, memory.totalMb);
    figure(`${slug}-web-heap-mb`, memory.web?.heapMb);
    for (const [what, reading, key] of [
      [`${laterMs / 1000} s later`, later, 'later'],
      [
        workerEnd?.waitedMs == null ? 'the render worker still runs after a minute' : `after the render worker ended (${(workerEnd.waitedMs / 1000).toFixed(0)} s later)`,
        workerEnd?.memory,
        'worker-ended',
      ],
      ['after emptying the rendered article', withoutArticle, 'article-emptied'],
      [textMb === undefined ? 'after the files' : "then after closing the document's tab", closed, 'tab-closed'],
    ] as const) {
      if (!reading) continue;
      figure(`${slug}-${key}-pss-mb`, reading.totalMb);
      figure(`${slug}-${key}-web-heap-mb`, reading.web?.heapMb);
      const startRatio = reading === closed ? `, ${(reading.totalMb / start).toFixed(2)} × the start screen` : '';
      console.log(`    ${what}: ${reading.totalMb.toFixed(0)} (${(reading.totalMb / bare).toFixed(2)} × bare${startRatio})`);
      console.log(`      ${webLine(reading)}`);
    }
  }
  console.log(
    '  goals: the 1 MB document at most 1.3 × the start screen; after closing any tab at most 1.15 × the start screen; after the files little more than the start screen',
  );
  console.log('  Pss shares mapped files among the processes that map them, so busy neighbours lower every figure; the heaps are private');
});
