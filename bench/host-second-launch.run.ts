// A document opened into a running Nivra, timed by pixels: handed over by a second launch of
// the program, against the same document chosen in the Open dialog (from the key that
// accepts the dialog to the text on screen). Each round starts a fresh program showing a
// one-line document, so the 100 KB document's text is what fills the screen.
//
//   script/build
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-second-launch

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { binary } from '../e2e/app';
import { mixedCorpus } from './corpus.mjs';
import { exited, frameLine, median, Screen, type Run } from './screen-frames';
import { benchFigures } from './figures.mjs';

const program = process.env.NIVRA_BINARY ?? binary;
const rounds = Number(process.env.ROUNDS ?? 3);
const PATIENCE_MS = 60000;

let screen: Screen;
const folder = mkdtempSync(join(tmpdir(), 'nivra-second-launch-'));
const first = join(folder, 'first.md');
const second = join(folder, 'second.md');
writeFileSync(first, '# A\n');
writeFileSync(second, mixedCorpus(100 * 1024));
const results = new Map<string, Run[]>();

beforeAll(async () => {
  screen = await Screen.start();
});
afterAll(() => screen?.stop());

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS, env: { ...process.env, DISPLAY: screen.display } }).trim();
}

async function until(condition: () => boolean, what: string): Promise<void> {
  for (const end = Date.now() + PATIENCE_MS; !condition();) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function windowNamed(name: string): string | null {
  try {
    return xdotool('search', '--onlyvisible', '--name', name).split('\n')[0] || null;
  } catch {
    return null;
  }
}

/** Runs `measure` on a fresh program that shows the one-line document and has settled. */
async function withRunningProgram(measure: (environment: NodeJS.ProcessEnv) => Promise<Run>): Promise<Run> {
  const environment = screen.environment();
  await screen.blank();
  let child: ChildProcess | undefined;
  try {
    await screen.watch(() => {
      child = spawn(program, [first], { env: environment, stdio: 'ignore' });
    });
    return await measure(environment);
  } finally {
    child?.kill('SIGTERM');
    if (child) await exited(child);
  }
}

function secondLaunch(environment: NodeJS.ProcessEnv): Promise<Run> {
  let launched: ChildProcess | undefined;
  return screen
    .watch(() => {
      launched = spawn(program, [second], { env: environment, stdio: 'ignore' });
    })
    .finally(() => launched && exited(launched));
}

async function openDialog(): Promise<Run> {
  const main = windowNamed('Nivra');
  if (!main) throw new Error('no program window');
  xdotool('windowfocus', '--sync', main);
  await until(() => xdotool('getwindowfocus') === main, 'the window to get the keyboard');
  xdotool('key', 'ctrl+o');
  let dialog: string | null = null;
  await until(() => (dialog = windowNamed('^Open files$')) !== null, 'the Open dialog');
  xdotool('windowfocus', '--sync', dialog!);
  await until(() => xdotool('getwindowfocus') === dialog, 'the dialog to get the keyboard');
  xdotool('key', 'ctrl+l');
  xdotool('type', '--delay', '2', second);
  // The location entry looks up completions as it is typed into; Return before it is done
  // goes to the completion, not to the dialog.
  await screen.still(1000);
  return screen.watch(() => xdotool('key', 'Return'));
}

it('opens a document into the running program', async () => {
  for (let round = 0; round < rounds; round++) {
    for (const [label, measure] of [
      ['second launch', secondLaunch],
      ['Open dialog', () => openDialog()],
    ] as const) {
      const run = await withRunningProgram(measure);
      results.set(label, [...(results.get(label) ?? []), run]);
    }
  }
}, 1800000);

it('prints the figures', () => {
  console.log(`A 100 KB document opened into the running program, ms to its text on screen, median of ${rounds}:`);
  const figure = benchFigures('host-second-launch');
  const dialog = median(results.get('Open dialog')?.map((run) => run.firstText) ?? []);
  for (const [label, runs] of results) {
    const firstText = median(runs.map((run) => run.firstText));
    const settled = median(runs.map((run) => run.settled));
    console.log(
      `  ${label.padEnd(14)} text ${firstText.toFixed(0).padStart(6)} (${(firstText / dialog).toFixed(2)} × Open dialog)` +
        `  settled ${settled.toFixed(0).padStart(6)}  runs: ${runs.map((run) => `${run.firstText.toFixed(0)}/${run.settled.toFixed(0)}`).join(', ')}`,
    );
    const slug = label.toLowerCase().replace(/[^a-z0-9]+/g, '-');
    figure(`${slug}-text-ms`, firstText);
    figure(`${slug}-text-to-open-dialog`, firstText / dialog);
    figure(`${slug}-settled-ms`, settled);
    const typical = runs.find((run) => run.firstText === firstText)!;
    console.log(`    frames of the median run, ms: ${typical.frames.map(frameLine).join(', ')}`);
  }
  console.log('  goal: the second launch within 1.2 × the Open dialog');
});
