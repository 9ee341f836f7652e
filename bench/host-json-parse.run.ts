// The JSON parser inside the real program's web view, in the engine the program runs, beside
// the engine's own JSON.parse on the same texts: the generated texts of bench/json-parse.mjs and
// the JSONTestSuite's valid texts.
//
//   xvfb-run -a dbus-run-session -- npx vitest run --config bench/host.vitest.config.ts host-json-parse
//
// ROUNDS=n the rounds (default 5); JSON_TEST_SUITE=folder the JSONTestSuite's test_parsing folder;
// JSON_PARSER=folder another version's ui/viewers/json folder, to compare it with this one.

import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { build, type Rollup } from 'vite';
import { afterAll, beforeAll, it } from 'vitest';
import { launchApp, type RunningApp } from '../e2e/app';
import { benchFigures } from './figures.mjs';
import { namedRecords, shortKeyRecords } from './json-corpus.mjs';

const rounds = Number(process.env.ROUNDS ?? 5);
const suite = process.env.JSON_TEST_SUITE ?? resolve(__dirname, '../../shared/corpora/json-test-suite/test_parsing');
const parserFolder = process.env.JSON_PARSER ?? resolve(__dirname, '../ui/viewers/json');

let app: RunningApp;

/** One module of the parser as a minified script, as the program ships it, leaving its exports on the window. */
async function moduleScript(file: string, name: string): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: true,
      lib: { entry: resolve(parserFolder, file), formats: ['iife'], name },
    },
  })) as Rollup.RollupOutput[];
  return `${output[0].output.find((item) => item.type === 'chunk')!.code}\nwindow.${name} = ${name};`;
}

const machine = () =>
  `${cpus().length} cores, load average ${loadavg()
    .map((load) => load.toFixed(1))
    .join(' ')}`;

beforeAll(async () => {
  app = await launchApp();
  await app.session.setTimeouts(280000);
  await app.session.execute(await moduleScript('parse.ts', 'NivraJsonParse'));
  await app.session.execute(await moduleScript('parsed.ts', 'NivraJsonParsed'));
});
afterAll(async () => {
  await app?.close();
});

interface Figures {
  native: number;
  parse: number;
  indexed: number;
  nodes: number;
}

/** Medians in the page of JSON.parse, parseJson and parseJson with its index, taking turns on `window.__jsonTexts`. */
async function measure(passes: number): Promise<Figures> {
  return app.session.run<Figures>(`
    const texts = window.__jsonTexts;
    const { parseJson } = NivraJsonParse;
    const { parseAndIndex } = NivraJsonParsed;
    const runs = [
      (text) => JSON.parse(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text),
      (text) => parseJson(text),
      (text) => parseAndIndex(text),
    ];
    const times = runs.map(() => []);
    for (let round = 0; round <= ${rounds}; round++) {
      runs.forEach((run, k) => {
        const start = performance.now();
        for (let pass = 0; pass < ${passes}; pass++) for (const text of texts) run(text);
        if (round > 0) times[k].push(performance.now() - start);
      });
    }
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const nodes = texts.reduce((sum, text) => sum + parseAndIndex(text).tree.count, 0);
    return { native: median(times[0]), parse: median(times[1]), indexed: median(times[2]), nodes };
  `);
}

const figure = benchFigures('host-json-parse');

function report(title: string, key: string, figures: Figures): void {
  const ratio = (ms: number) => `${(ms / figures.native).toFixed(2)} × JSON.parse (goal ≤ 1.5 ×)`;
  console.log(title);
  console.log(`  JSON.parse                 ${figures.native.toFixed(1).padStart(8)} ms`);
  console.log(`  parseJson (the tape)       ${figures.parse.toFixed(1).padStart(8)} ms   ${ratio(figures.parse)}`);
  console.log(`  parseJson with the index   ${figures.indexed.toFixed(1).padStart(8)} ms   ${ratio(figures.indexed)}`);
  console.log(`  ${machine()}`);
  figure(`${key}-parse-json-to-json-parse`, figures.parse / figures.native);
  figure(`${key}-parse-json-with-index-to-json-parse`, figures.indexed / figures.native);
}

it('parseJson and JSON.parse in the web view', async () => {
  console.log(`${parserFolder}: median of ${rounds} rounds after one warm-up, the three taking turns; ${machine()} at the start`);
  for (const [name, make, mb, key] of [
    ['records with names and nesting', namedRecords, 76, 'named'],
    ['short-key records of numbers and literals', shortKeyRecords, 25, 'short-key'],
  ] as const) {
    const length = await app.session.run<number>(`
      window.__jsonTexts = [(${make.toString()})(${mb * 1024 * 1024})];
      return window.__jsonTexts[0].length;
    `);
    const figures = await measure(1);
    report(`${name}: ${(length / 1048576).toFixed(1)} M characters, ${figures.nodes.toLocaleString('en-US')} nodes`, key, figures);
  }
  if (!existsSync(suite)) {
    console.log(`JSONTestSuite skipped: ${suite} is absent (JSON_TEST_SUITE=folder names it)`);
    return;
  }
  const files = readdirSync(suite).filter((file) => file.startsWith('y_') && file.endsWith('.json'));
  const texts = files.map((file) => new TextDecoder('utf-8').decode(readFileSync(join(suite, file))));
  await app.session.run(`window.__jsonTexts = ${JSON.stringify(texts)}; return 0;`);
  report(`JSONTestSuite's ${files.length} valid texts (y_), 200 passes over all of them`, 'suite', await measure(200));
});
