// Render benchmark: prints figures, asserts nothing. Run from the repository root:
//   node bench/render.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import markdownIt from 'markdown-it';
import footnote from 'markdown-it-footnote';
import { createServer } from 'vite';
import { footnoteCorpus, mixedCorpus } from './corpus.mjs';
import { time } from './timing.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const options = { html: true, linkify: true, typographer: false, breaks: false };
const renderOptions = { boldAsHeadings: true, math: false };

const ms = (value) => `${value.toFixed(1).padStart(9)} ms`;

// The engine is TypeScript; Vite's server loads it the way the application's build sees it.
const server = await createServer({ root, configFile: false, logLevel: 'error', server: { middlewareMode: true }, appType: 'custom' });
try {
  const { renderMarkdown } = await server.ssrLoadModule('/ui/render/engine.ts');

  const corpus = mixedCorpus(5 * 1024 * 1024);
  const rounds = Number(process.env.ROUNDS ?? 5);
  console.log(`Mixed corpus: ${(corpus.length / 1024 / 1024).toFixed(2)} MB, ${corpus.split('\n').length} lines; median of ${rounds} runs`);

  // The stock footnote tail is quadratic, so the footnote baseline uses ours: the gap to it
  // is what the engine's own rules cost.
  const { install: installFootnoteTail } = await server.ssrLoadModule('/ui/render/rules/footnote_tail.ts');
  const plain = markdownIt(options);
  const withFootnotes = markdownIt(options).use(footnote);
  installFootnoteTail(withFootnotes);
  const plainTime = time(() => plain.render(corpus), rounds);
  const footnoteTime = time(() => withFootnotes.render(corpus), rounds);
  const ourTime = time(() => renderMarkdown(corpus, renderOptions), rounds);
  console.log(`  markdown-it, same options            ${ms(plainTime)}`);
  console.log(`  markdown-it + footnotes (linear tail) ${ms(footnoteTime)}`);
  console.log(`  renderMarkdown                        ${ms(ourTime)}`);
  console.log(`  renderMarkdown / markdown-it          ${(ourTime / plainTime).toFixed(2).padStart(9)} ×`);
  console.log(`  renderMarkdown / + footnotes          ${(ourTime / footnoteTime).toFixed(2).padStart(9)} ×`);

  const dir = mkdtempSync(join(tmpdir(), 'nivra-bench-'));
  try {
    const file = join(dir, 'corpus.md');
    writeFileSync(file, corpus);
    const args = ['--unsafe', '-e', 'table', '-e', 'strikethrough', '-e', 'autolink', '-e', 'tasklist', '-e', 'footnotes', file];
    const cmarkTime = time(() => execFileSync('cmark-gfm', args, { maxBuffer: 1 << 30 }), rounds);
    console.log(`  cmark-gfm (own process, same file)    ${ms(cmarkTime)}`);
  } catch (error) {
    console.log(`  cmark-gfm not run: ${error.message}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }

  console.log('\nFootnotes, one reference and one definition each: linear time keeps ms per 1000 flat.');
  const perThousand = (value, count) => `(${(value / (count / 1000)).toFixed(2)} ms per 1000)`;
  for (const count of [5000, 10000, 20000]) {
    const ours = time(() => renderMarkdown(footnoteCorpus(count), renderOptions), 3);
    console.log(`  ${String(count).padStart(6)}: renderMarkdown               ${ms(ours)} ${perThousand(ours, count)}`);
  }
  // For contrast only: the stock tail copies the token list once per footnote.
  const stock = markdownIt(options).use(footnote);
  for (const count of [1250, 2500, 5000]) {
    const theirs = time(() => stock.render(footnoteCorpus(count)), 1);
    console.log(`  ${String(count).padStart(6)}: markdown-it + stock footnotes ${ms(theirs)} ${perThousand(theirs, count)}`);
  }
} finally {
  await server.close();
}
