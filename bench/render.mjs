// Render benchmark: prints figures, asserts nothing. Run from the repository root:
//   node bench/render.mjs            (ROUNDS=n sets the runs per figure, default 5)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';
import { footnoteCorpus, mixedCorpus, noteCorpus } from './corpus.mjs';
import { benchFigures } from './figures.mjs';
import { time, timeSideBySide } from './timing.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const rounds = Number(process.env.ROUNDS ?? 5);
const renderOptions = { boldAsHeadings: true, math: false };

const ms = (value) => `${value.toFixed(1).padStart(9)} ms`;
const figure = benchFigures('render');

/**
 * Bundles one module with its dependencies as the program ships it (the development server's
 * module runner would read every import through a getter) and loads it. Each bundle has its
 * own copy of markdown-it, so the engine and the yardstick share no compiled code.
 */
async function bundle(outDir, name, entry) {
  await build({
    root,
    configFile: false,
    logLevel: 'error',
    ssr: { noExternal: true },
    build: {
      ssr: true,
      outDir: join(outDir, name),
      target: 'es2022',
      minify: true,
      rollupOptions: { input: { [name]: join(root, entry) }, output: { entryFileNames: '[name].mjs' } },
    },
  });
  return import(pathToFileURL(join(outDir, name, `${name}.mjs`)).href);
}

const outDir = await mkdtemp(join(tmpdir(), 'nivra-render-bench-'));
try {
  const { convertMarkdown } = await bundle(outDir, 'engine', 'ui/render/converter.ts');
  const baseline = await bundle(outDir, 'baseline', 'bench/render-baseline.mjs');
  const plain = baseline.plainConverter();
  const withPlugins = baseline.pluginConverter();

  console.log(
    `convertMarkdown against markdown-it, each bundled on its own; median of ${rounds} rounds after one warm-up, ` +
      `taking turns, garbage collected before each (Node ${process.versions.node})`,
  );
  const corpora = [
    ['Mixed corpus', mixedCorpus(5 * 1024 * 1024), 'mixed'],
    ['Footnotes, task lists and tables', noteCorpus(800 * 1024), 'notes'],
  ];
  for (const [name, text, key] of corpora) {
    const notes = new Set(text.match(/\[\^[^\]]+\]/g)).size + (text.match(/\^\[/g) ?? []).length;
    console.log(`\n${name}: ${(text.length / 1024 / 1024).toFixed(2)} MB, ${text.split('\n').length} lines, ${notes} footnotes`);
    const [plainTime, pluginTime, ourTime] = await timeSideBySide(
      [() => plain.render(text), () => withPlugins.render(text), () => convertMarkdown(text, renderOptions)],
      rounds,
    );
    const row = (label, value, slug) => {
      console.log(`  ${label.padEnd(40)}${ms(value.wall)}   (CPU ${value.cpu.toFixed(0)} ms)`);
      figure(`${key}-${slug}-ms`, value.wall);
      figure(`${key}-${slug}-cpu-ms`, value.cpu);
    };
    const ratio = (label, value, base, slug) => {
      console.log(`  ${label.padEnd(40)}${(value.wall / base.wall).toFixed(2).padStart(9)} ×      (CPU ${(value.cpu / base.cpu).toFixed(2)} ×)`);
      figure(`${key}-${slug}`, value.wall / base.wall);
      figure(`${key}-${slug}-cpu`, value.cpu / base.cpu);
    };
    row('markdown-it, same options', plainTime, 'markdown-it');
    row('markdown-it + footnotes + task lists', pluginTime, 'markdown-it-plugins');
    row('convertMarkdown', ourTime, 'convert-markdown');
    ratio('convertMarkdown / markdown-it', ourTime, plainTime, 'convert-markdown-to-markdown-it');
    ratio('convertMarkdown / + footnotes, tasks', ourTime, pluginTime, 'convert-markdown-to-markdown-it-plugins');
  }
  console.log('\n  goal: convertMarkdown ≤ 1.25 × markdown-it with footnotes and task lists');

  const dir = mkdtempSync(join(tmpdir(), 'nivra-bench-'));
  try {
    const file = join(dir, 'corpus.md');
    writeFileSync(file, corpora[0][1]);
    const args = ['--unsafe', '-e', 'table', '-e', 'strikethrough', '-e', 'autolink', '-e', 'tasklist', '-e', 'footnotes', file];
    const cmarkTime = time(() => execFileSync('cmark-gfm', args, { maxBuffer: 1 << 30 }), rounds);
    console.log(`\n  cmark-gfm on the mixed corpus (own process) ${ms(cmarkTime)}`);
    figure('mixed-cmark-gfm-ms', cmarkTime);
  } catch (error) {
    console.log(`\n  cmark-gfm not run: ${error.message}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }

  console.log('\nFootnotes, one reference and one definition each: linear time keeps ms per 1000 flat.');
  const perThousand = (value, count) => `(${(value / (count / 1000)).toFixed(2)} ms per 1000)`;
  for (const count of [5000, 10000, 20000]) {
    const ours = time(() => convertMarkdown(footnoteCorpus(count), renderOptions), 3);
    console.log(`  ${String(count).padStart(6)}: convertMarkdown              ${ms(ours)} ${perThousand(ours, count)}`);
    figure(`footnotes-${count}-convert-markdown-ms`, ours);
  }
  // For contrast only: the stock tail copies the token list once per footnote.
  const stock = baseline.stockFootnoteConverter();
  for (const count of [1250, 2500, 5000]) {
    const theirs = time(() => stock.render(footnoteCorpus(count)), 1);
    console.log(`  ${String(count).padStart(6)}: markdown-it + stock footnotes ${ms(theirs)} ${perThousand(theirs, count)}`);
    figure(`footnotes-${count}-stock-footnotes-ms`, theirs);
  }
} finally {
  await rm(outDir, { recursive: true, force: true });
}
