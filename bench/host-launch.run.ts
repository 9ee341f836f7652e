// A launched document's text on screen, timed by pixels: the real program started normally
// (no driver) with a 10 KB and a 100 KB Markdown document, beside the engine's MiniBrowser
// showing a static HTML page of the same text, on a display of the bench's own whose
// framebuffer is read straight from memory every few milliseconds.
//
//   script/build
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-launch
//
// NIVRA_BINARY=path times another build of the program, to compare before and after a change.

import { spawn, type ChildProcess } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import markdownIt from 'markdown-it';
import { afterAll, beforeAll, it } from 'vitest';
import { binary, launchApp } from '../e2e/app';
import { waitFor } from '../e2e/page';
import { mixedCorpus } from './corpus.mjs';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const program = process.env.NIVRA_BINARY ?? binary;
const rounds = Number(process.env.ROUNDS ?? 3);
const sizesKb = (process.env.SIZES_KB ?? '10,100').split(',').map(Number);
const WIDTH = 1280;
const HEIGHT = 1024;
// Below both programs' bars (the browser's address entry blinks its caret): the document's area.
const TEXT_TOP = 130;
// A pixel this dark on a light page (the screen's root is white) is text; a dark count at half the settled frame's is "text on screen".
const DARK_LUMA = 110;
const TEXT_SHARE = 0.5;
// The screen counts as settled once nothing in the document's area changed for this long.
const QUIET_MS = 4000;
const LIMIT_MS = 60000;
const SAMPLE_MS = 4;

interface Frame {
  /** Milliseconds since the process was spawned. */
  at: number;
  dark: number;
  /** The first and last screen row that changed since the frame before. */
  rows: [number, number];
}

interface Run {
  frames: Frame[];
  firstText: number;
  settled: number;
}

let xvfb: ChildProcess;
let display: string;
let framebuffer: string;

/** Where the pixels of the XWD image that Xvfb keeps in its framebuffer file begin, and their layout. */
interface Layout {
  offset: number;
  bytesPerLine: number;
  lsbFirst: boolean;
  length: number;
}

function layoutOf(file: string): Layout {
  const header = Buffer.alloc(100);
  const fd = openSync(file, 'r');
  readSync(fd, header, 0, 100, 0);
  closeSync(fd);
  const field = (index: number) => header.readUInt32BE(index * 4);
  const [headerSize, byteOrder, bitsPerPixel, bytesPerLine, colours] = [field(0), field(7), field(11), field(12), field(19)];
  if (bitsPerPixel !== 32) throw new Error(`unexpected ${bitsPerPixel} bits per pixel`);
  const offset = headerSize + colours * 12;
  return { offset, bytesPerLine, lsbFirst: byteOrder === 0, length: bytesPerLine * HEIGHT };
}

function darkPixels(pixels: Buffer, { bytesPerLine, lsbFirst }: Layout): number {
  const [r, g, b] = lsbFirst ? [2, 1, 0] : [1, 2, 3];
  let dark = 0;
  for (let y = TEXT_TOP; y < HEIGHT; y++) {
    for (let at = y * bytesPerLine, end = at + WIDTH * 4; at < end; at += 4) {
      if (pixels[at + r] * 299 + pixels[at + g] * 587 + pixels[at + b] * 114 < DARK_LUMA * 1000) dark++;
    }
  }
  return dark;
}

/** The first and last row of the document's area in which two frames differ, or null. */
function changedRows(a: Buffer, b: Buffer, { bytesPerLine }: Layout): [number, number] | null {
  const differs = (y: number) => a.compare(b, y * bytesPerLine, (y + 1) * bytesPerLine, y * bytesPerLine, (y + 1) * bytesPerLine) !== 0;
  let first = TEXT_TOP;
  while (first < HEIGHT && !differs(first)) first++;
  if (first === HEIGHT) return null;
  let last = HEIGHT - 1;
  while (!differs(last)) last--;
  return [first, last];
}

function startDisplay(): Promise<void> {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-launch-fb-'));
  framebuffer = join(folder, 'Xvfb_screen0');
  xvfb = spawn('Xvfb', ['-displayfd', '3', '-wr', '-nolisten', 'tcp', '-screen', '0', `${WIDTH}x${HEIGHT}x24`, '-fbdir', folder], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3]!.on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      display = `:${text.trim()}`;
      resolve();
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

function freshEnvironment(): NodeJS.ProcessEnv {
  const root = mkdtempSync(join(tmpdir(), 'nivra-launch-'));
  const folder = (name: string) => {
    const path = join(root, name);
    mkdirSync(path, { mode: 0o700 });
    return path;
  };
  return {
    ...process.env,
    DISPLAY: display,
    HOME: folder('home'),
    XDG_DATA_HOME: folder('data'),
    XDG_CONFIG_HOME: folder('config'),
    XDG_CACHE_HOME: folder('cache'),
  };
}

function exited(child: ChildProcess): Promise<void> {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.on('exit', () => resolve());
  });
}

/**
 * Starts `program`, then reads the framebuffer in a tight loop, keeping the time and dark
 * count of every frame whose document area changed, until the area has been quiet for a
 * while after text appeared.
 */
async function timeLaunch(program: string, args: string[]): Promise<Run> {
  const layout = layoutOf(framebuffer);
  const fd = openSync(framebuffer, 'r');
  let previous = Buffer.alloc(layout.length);
  let current = Buffer.alloc(layout.length);
  // The last program's window may linger a moment after it ended.
  for (const end = performance.now() + 10000; performance.now() < end; ) {
    readSync(fd, previous, 0, layout.length, layout.offset);
    if (darkPixels(previous, layout) === 0) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const frames: Frame[] = [{ at: 0, dark: darkPixels(previous, layout), rows: [TEXT_TOP, TEXT_TOP] }];
  const start = performance.now();
  const child = spawn(program, args, { env: freshEnvironment(), stdio: 'ignore' });
  try {
    for (let last = start; ; ) {
      await new Promise((resolve) => setTimeout(resolve, SAMPLE_MS));
      readSync(fd, current, 0, layout.length, layout.offset);
      const now = performance.now();
      const rows = changedRows(current, previous, layout);
      if (rows) {
        frames.push({ at: now - start, dark: darkPixels(current, layout), rows });
        [previous, current] = [current, previous];
        last = now;
      }
      const shown = frames.length > 1 && frames[frames.length - 1].dark > frames[0].dark;
      if ((shown && now - last > QUIET_MS) || now - start > LIMIT_MS) break;
    }
  } finally {
    closeSync(fd);
    child.kill('SIGTERM');
    await exited(child);
  }
  const settledDark = frames[frames.length - 1].dark;
  const firstText = frames.find((frame) => frame.dark >= settledDark * TEXT_SHARE)!.at;
  return { frames, firstText, settled: frames[frames.length - 1].at };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const results = new Map<string, Run[]>();
const marks = new Map<number, string>();
const documents = new Map<number, string>();

function record(label: string, run: Run): void {
  results.set(label, [...(results.get(label) ?? []), run]);
}

beforeAll(startDisplay);
afterAll(async () => {
  xvfb?.kill('SIGTERM');
  if (xvfb) await exited(xvfb);
});

const md = markdownIt('default', { html: true, linkify: true });

it.each(sizesKb)('a %i KB document', async (kb) => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-launch-doc-'));
  const text = mixedCorpus(kb * 1024);
  const document = join(folder, `readme-${kb}.md`);
  const page = join(folder, `readme-${kb}.html`);
  writeFileSync(document, text);
  documents.set(kb, document);
  writeFileSync(page, `<!doctype html><meta charset="utf-8"><title>readme</title><body style="max-width:50em;margin:auto;font-family:sans-serif">${md.render(text)}`);
  if (!existsSync(miniBrowser)) throw new Error('MiniBrowser is missing');
  // Turns, so a change in the machine's load weighs on both.
  for (let round = 0; round < rounds; round++) {
    record(`${kb} KB, MiniBrowser, static page`, await timeLaunch(miniBrowser, [`file://${page}`]));
    record(`${kb} KB, Nivra`, await timeLaunch(program, [document]));
  }
}, 1800000);

// The page's own steps, from the performance timeline of one launch under the driver (which
// costs the page a little): where the time between the shell and the text goes.
it.each(sizesKb)("the page's marks for a %i KB document", async (kb) => {
  const app = await launchApp({ folders: freshEnvironment(), files: [documents.get(kb)!] });
  try {
    const entries = await app.session.run<[string, number][]>(`
      ${waitFor(`performance.getEntriesByName('nivra:painted').length > 0`)};
      return performance.getEntriesByType('mark').filter((mark) => mark.name.startsWith('nivra:')).map((mark) => [mark.name.slice(6), mark.startTime]);`);
    marks.set(kb, entries.map(([name, at]) => `${name} ${at.toFixed(0)}`).join(', '));
  } finally {
    await app.close();
  }
});

function frameLine({ at, dark, rows }: Frame): string {
  return `${at.toFixed(0)}: ${dark} (${rows.join('–')})`;
}

it('prints the figures', () => {
  console.log(`Launch to the document's text on screen and to the screen settled, ms, median of ${rounds}:`);
  for (const kb of sizesKb) {
    const bare = median(results.get(`${kb} KB, MiniBrowser, static page`)?.map((run) => run.firstText) ?? []);
    for (const [label, runs] of results) {
      if (!label.startsWith(`${kb} KB`)) continue;
      const firstText = median(runs.map((run) => run.firstText));
      const settled = median(runs.map((run) => run.settled));
      console.log(
        `  ${label.padEnd(32)} text ${firstText.toFixed(0).padStart(6)} (${(firstText / bare).toFixed(2)} × bare)` +
          `  settled ${settled.toFixed(0).padStart(6)} (${(settled / firstText).toFixed(2)} × text)` +
          `  runs: ${runs.map((run) => `${run.firstText.toFixed(0)}/${run.settled.toFixed(0)}`).join(', ')}`,
      );
      const typical = runs.find((run) => run.firstText === firstText)!;
      console.log(`    frames of the median run, ms: dark pixels below the bars (rows changed):`);
      console.log(`      ${typical.frames.map(frameLine).join(', ')}`);
    }
  }
  for (const [kb, line] of marks) console.log(`  page marks, ${kb} KB, ms from the page's start: ${line}`);
  console.log("  goal: the 10 KB document's text within 1.15 × bare; settled within 1.3 × its text");
});
