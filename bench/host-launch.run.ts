// A launched document's text on screen, timed by pixels: the real program started normally
// (no driver) with a 10 KB, a 100 KB, a 1 MB and a 5 MB Markdown document and with none (the start
// screen), beside the engine's MiniBrowser showing a static HTML page of the same text and,
// where Debian's ghostwriter is installed, ghostwriter opening the same document. The screen
// is a display of the bench's own whose framebuffer is read straight from memory every few
// milliseconds.
//
//   script/build
//   apt-get install ghostwriter    # optional, for the comparison
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-launch
//
// NIVRA_BINARY=path times another build of the program, to compare before and after a change;
// SIZES_KB=0,10,100,1024,5120 chooses the documents (0 is the start screen), ROUNDS=n the rounds.

import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import markdownIt from 'markdown-it';
import { afterAll, beforeAll, it } from 'vitest';
import { binary, launchApp } from '../e2e/app';
import { waitFor } from '../e2e/page';
import { mixedCorpus } from './corpus.mjs';
import { frameLine, median, Screen, type Run } from './screen-frames';
import { benchFigures } from './figures.mjs';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const ghostwriter = '/usr/bin/ghostwriter';
const program = process.env.NIVRA_BINARY ?? binary;
const rounds = Number(process.env.ROUNDS ?? 3);
const sizesKb = (process.env.SIZES_KB ?? '0,10,100,1024,5120').split(',').map(Number);
// The start screen's own words, for the bare window's page of about the same ink.
const startScreenText =
  '<h1>Open a Markdown, JSON or XML file</h1><p>Drop a <code>.md</code>, <code>.json</code> or <code>.xml</code> file anywhere in this window, or choose one.</p><p><button>Open file</button> <button>New document</button></p>';

let screen: Screen;
const results = new Map<string, Run[]>();
const marks = new Map<number, string>();
const documents = new Map<number, string>();

function record(label: string, run: Run): void {
  results.set(label, [...(results.get(label) ?? []), run]);
}

const loads: string[] = [];
const noteLoad = () =>
  loads.push(
    loadavg()
      .map((figure) => figure.toFixed(1))
      .join(' '),
  );

const labelOf = (kb: number, what: string) => `${kb === 0 ? 'no document' : `${kb} KB`}, ${what}`;

beforeAll(async () => {
  noteLoad();
  screen = await Screen.start();
});
afterAll(() => screen?.stop());

const md = markdownIt('default', { html: true, linkify: true });

it.each(sizesKb)(
  'a %i KB document',
  async (kb) => {
    const folder = mkdtempSync(join(tmpdir(), 'nivra-launch-doc-'));
    const text = kb === 0 ? '' : mixedCorpus(kb * 1024);
    const document = join(folder, `readme-${kb}.md`);
    const page = join(folder, `readme-${kb}.html`);
    writeFileSync(document, text);
    documents.set(kb, document);
    writeFileSync(
      page,
      `<!doctype html><meta charset="utf-8"><title>readme</title><body style="max-width:50em;margin:auto;font-family:sans-serif">${kb === 0 ? startScreenText : md.render(text)}`,
    );
    if (!existsSync(miniBrowser)) throw new Error('MiniBrowser is missing');
    const compareGhostwriter = kb >= 100 && existsSync(ghostwriter);
    // Turns, so a change in the machine's load weighs on all alike.
    for (let round = 0; round < rounds; round++) {
      noteLoad();
      record(labelOf(kb, 'MiniBrowser, static page'), await screen.launch(miniBrowser, [`file://${page}`]));
      record(labelOf(kb, 'Nivra'), await screen.launch(program, kb === 0 ? [] : [document]));
      // ghostwriter's web engine does not start as root with its sandbox on.
      const ghostwriterEnvironment = { ...screen.environment(), QTWEBENGINE_DISABLE_SANDBOX: '1' };
      if (compareGhostwriter) record(labelOf(kb, 'ghostwriter'), await screen.launch(ghostwriter, [document], ghostwriterEnvironment));
    }
  },
  3600000,
);

// The page's own steps, from the performance timeline of one launch under the driver (which
// costs the page a little): where the time between the shell and the text goes.
it.each(sizesKb.filter((kb) => kb > 0))("the page's marks for a %i KB document", async (kb) => {
  const app = await launchApp({ binary: program, folders: screen.environment(), files: [documents.get(kb)!] });
  try {
    const entries = await app.session.run<[string, number][]>(`
      ${waitFor(`performance.getEntriesByName('nivra:painted').length > 0`)};
      return performance.getEntriesByType('mark').filter((mark) => mark.name.startsWith('nivra:')).map((mark) => [mark.name.slice(6), mark.startTime]);`);
    marks.set(kb, entries.map(([name, at]) => `${name} ${at.toFixed(0)}`).join(', '));
  } finally {
    await app.close();
  }
});

it('prints the figures', () => {
  noteLoad();
  console.log(`${availableParallelism()} cores; load average (1, 5, 15 min) at the start, each round and the end: ${loads.join('; ')}`);
  console.log(`Launch to the document's text on screen and to the screen settled, ms, median of ${rounds}:`);
  const figure = benchFigures('host-launch');
  for (const kb of sizesKb) {
    const bare = median(results.get(labelOf(kb, 'MiniBrowser, static page'))?.map((run) => run.firstText) ?? []);
    const ghost = results.get(labelOf(kb, 'ghostwriter'));
    for (const [label, runs] of results) {
      if (!label.startsWith(labelOf(kb, ''))) continue;
      const firstText = median(runs.map((run) => run.firstText));
      const settled = median(runs.map((run) => run.settled));
      const toGhostwriter = ghost ? ` (${(firstText / median(ghost.map((run) => run.firstText))).toFixed(2)} × ghostwriter)` : '';
      console.log(
        `  ${label.padEnd(32)} text ${firstText.toFixed(0).padStart(6)} (${(firstText / bare).toFixed(2)} × bare)${toGhostwriter}` +
          `  settled ${settled.toFixed(0).padStart(6)} (${(settled / firstText).toFixed(2)} × text)` +
          `  runs: ${runs.map((run) => `${run.firstText.toFixed(0)}/${run.settled.toFixed(0)}`).join(', ')}`,
      );
      const slug = label.toLowerCase().replace(/[^a-z0-9]+/g, '-');
      figure(`${slug}-text-ms`, firstText);
      figure(`${slug}-text-to-bare`, firstText / bare);
      figure(`${slug}-settled-ms`, settled);
      const typical = runs.find((run) => run.firstText === firstText)!;
      console.log(`    frames of the median run, ms: ink pixels below the bars (rows changed):`);
      console.log(`      ${typical.frames.map(frameLine).join(', ')}`);
    }
  }
  for (const [kb, line] of marks) console.log(`  page marks, ${kb} KB, ms from the page's start: ${line}`);
  console.log('  goals: text within 1.0 × bare at 10 KB, 100 KB, 1 MB and 5 MB; start screen within 1.1 × bare; 100 KB');
  console.log("  and 1 MB text before ghostwriter's; settled within 1.3 × the text");
});
