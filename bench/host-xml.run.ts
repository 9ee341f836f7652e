// The XML parser on a 50 MB document inside the real program's web view, beside the web
// engine's own DOMParser on the same text, and `xmllint --noout` on the same text as a file.
//
//   xvfb-run -a dbus-run-session -- npx vitest run --config bench/host.vitest.config.ts host-xml

import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { build, type Rollup } from 'vite';
import { afterAll, beforeAll, it } from 'vitest';
import { binary, fixtureFolder, launchApp, type RunningApp } from '../e2e/app';
import { xmlCorpus } from './xml-corpus';
import { benchFigures } from './figures.mjs';

const size = 50 * 1024 * 1024;
const rounds = 3;

let app: RunningApp;
let path: string;
let webProcess: number;

/** The parser as one script that leaves `parseXml` on the page's window. */
async function parserScript(): Promise<string> {
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: { entry: resolve(__dirname, '../ui/viewers/xml/parse.ts'), formats: ['iife'], name: 'NivraXml' },
    },
  })) as Rollup.RollupOutput[];
  const chunk = output[0].output.find((item) => item.type === 'chunk')!;
  return `${chunk.code}\nwindow.__nivraParseXml = NivraXml.parseXml;`;
}

function parentOf(pid: string): string {
  return /^PPid:\s*(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))![1];
}

/** The web process this launch started: a descendant of our program (the sandbox sits between). */
function findWebProcess(): number {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!/^Name:\s*WebKitWebProces/m.test(readFileSync(`/proc/${entry}/status`, 'utf8'))) continue;
      for (let pid = parentOf(entry); pid !== '0' && pid !== '1'; pid = parentOf(pid)) {
        if (readlinkSync(`/proc/${pid}/exe`) === binary) return Number(entry);
      }
    } catch {
      // the process ended while we looked
    }
  }
  throw new Error('no web process of the program found');
}

/** Peak resident memory of the web process, in MB, since the last `resetPeak`. */
function peakMb(): number {
  const status = readFileSync(`/proc/${webProcess}/status`, 'utf8');
  return Number(/^VmHWM:\s*(\d+) kB/m.exec(status)![1]) / 1024;
}

function residentMb(): number {
  const status = readFileSync(`/proc/${webProcess}/status`, 'utf8');
  return Number(/^VmRSS:\s*(\d+) kB/m.exec(status)![1]) / 1024;
}

function resetPeak(): void {
  writeFileSync(`/proc/${webProcess}/clear_refs`, '5');
}

beforeAll(async () => {
  path = join(fixtureFolder({}), 'large.xml');
  writeFileSync(path, xmlCorpus(size));
  app = await launchApp();
  await app.session.setTimeouts(280000);
  webProcess = findWebProcess();
  await app.session.execute(await parserScript());
  const length = await app.session.run<number>(`
    window.__xmlText = (${xmlCorpus.toString()})(${size});
    return window.__xmlText.length;
  `);
  console.log(`document: ${(length / 1048576).toFixed(1)} M characters, the same text in the page and in ${path}`);
});
afterAll(async () => {
  await app?.close();
});

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

interface Round {
  ms: number;
  detail: string;
}

/** Times `body` (which returns a short description of its result) in the page, one round per call. */
const figure = benchFigures('host-xml');

async function measure(name: string, body: string): Promise<void> {
  const times: number[] = [];
  let peak = 0;
  let before = 0;
  let detail = '';
  for (let i = 0; i < rounds; i++) {
    before = residentMb();
    resetPeak();
    const round = await app.session.run<Round>(`
      const text = window.__xmlText;
      const start = performance.now();
      const detail = (() => { ${body} })();
      return { ms: performance.now() - start, detail };
    `);
    peak = Math.max(peak, peakMb() - before);
    times.push(round.ms);
    detail = round.detail;
  }
  console.log(
    `${name}: median ${median(times).toFixed(0)} ms (rounds ${times.map((ms) => ms.toFixed(0)).join(', ')}); ` +
      `peak memory ${peak.toFixed(0)} MB above the ${before.toFixed(0)} MB resident before; ${detail}`,
  );
  const slug = name.replace(/([a-z])([A-Z])/g, '$1-$2').toLowerCase();
  figure(`${slug}-median-ms`, median(times));
  figure(`${slug}-peak-mb`, peak);
}

it('our parser and DOMParser in the web view', async () => {
  await measure(
    'parseXml',
    `const result = window.__nivraParseXml(text);
     if (!result.ok) throw new Error(result.error.message);
     return result.tree.count + ' nodes, ' + result.tree.attributes + ' attributes';`,
  );
  await measure(
    'DOMParser',
    `const doc = new DOMParser().parseFromString(text, 'application/xml');
     if (doc.getElementsByTagName('parsererror').length > 0) throw new Error('DOMParser rejected the text');
     return doc.documentElement.childElementCount + ' records';`,
  );
});

it('xmllint --noout on the same text as a file', () => {
  const times: number[] = [];
  let peak = 0;
  for (let i = 0; i < rounds; i++) {
    const run = spawnSync('/usr/bin/time', ['-f', '%e %M', 'xmllint', '--noout', path], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`xmllint rejected the text: ${run.stderr}`);
    const [seconds, kb] = run.stderr.trim().split(/\s+/).slice(-2).map(Number);
    times.push(seconds * 1000);
    peak = Math.max(peak, kb / 1024);
  }
  console.log(
    `xmllint --noout: median ${median(times).toFixed(0)} ms (rounds ${times.map((ms) => ms.toFixed(0)).join(', ')}), ` +
      `including its process start; peak memory ${peak.toFixed(0)} MB (whole process)`,
  );
  figure('xmllint-median-ms', median(times));
  figure('xmllint-peak-mb', peak);
});
