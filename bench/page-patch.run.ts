// What the page does with each key's patched render, apart from the worker and the engine:
// building the new HTML and block table from the last one (`patchedBlocks`), applying the
// runs to the reader's blocks (`ArticleBlocks.patch`) and placing what the view needs, for
// documents of 0.1, 1, 5 and 20 MB scrolled to their middle. A key should cost the same at
// every size. The worker's conversion of the change runs in the same process and is timed
// apart. SHIFT=1 makes every fifth key a line break, which moves the lines of every block after it.
//
//   npx vitest run --config bench/page.vitest.config.ts page-patch

import { it } from 'vitest';
import { ArticleBlocks, type BlockLayout } from '../ui/reader/article-blocks';
import { patchedBlocks } from '../ui/render/block-patch';
import { IncrementalRender } from '../ui/render/sections/incremental-render';
import { typingCorpus } from '../e2e/typing-corpus';
import { benchFigures } from './figures.mjs';

const keys = 40;
const shifting = process.env.SHIFT === '1';

// A column of fixed metrics where every placed block measures 40 px: placement and heights run as in the page.
function layout(scroller: { top: number }): BlockLayout {
  return {
    view: () => ({ top: scroller.top, height: 800 }),
    scrollBy: (delta) => (scroller.top += delta),
    metrics: () => ({ width: 700, fontSize: 16, lineHeight: 24 }),
    measure: (blocks) => blocks.map(() => 40),
  };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

it.each([0.1, 1, 5, 20])('a key at %s MB', (megabytes) => {
  const text = typingCorpus(megabytes);
  const render = new IncrementalRender({ boldAsHeadings: false, math: false });
  render.reset(text);
  let last = render.conversion();
  const root = document.createElement('article');
  document.body.replaceChildren(root);
  const scroller = { top: 0 };
  const blocks = new ArticleBlocks(root, layout(scroller));
  const first = blocks.replace(last.html, last.blocks ?? null);
  while (first.step());
  scroller.top = blocks.offsetOf(Math.floor(blocks.count / 2));
  blocks.fill();
  let at = text.indexOf('\n', Math.floor(text.length / 2) + 200) - 1;
  const times = { worker: [] as number[], table: [] as number[], blocks: [] as number[], placing: [] as number[], page: [] as number[] };
  for (let key = 0; key < keys; key++) {
    const insert = shifting && key % 5 === 4 ? '\nx' : 'a';
    const started = performance.now();
    const { replaced, shifts } = render.apply([{ from: at, to: at, insert }]);
    at += insert.length;
    const converted = performance.now();
    const runs = replaced.map((run, index) => ({ ...run, shift: shifts[index] }));
    const next = patchedBlocks(last, runs);
    const built = performance.now();
    const placement = blocks.patch(
      next.html,
      next.blocks,
      runs.map(({ from, removed, blocks: added, shift }) => ({ from, removed, added: added.starts.length, shift })),
    );
    const patched = performance.now();
    while (placement.step());
    const placed = performance.now();
    last = { ...last, ...next };
    times.worker.push(converted - started);
    times.table.push(built - converted);
    times.blocks.push(patched - built);
    times.placing.push(placed - patched);
    times.page.push(placed - converted);
  }
  const ms = (values: number[]) => `${median(values).toFixed(2)} ms`;
  console.log(
    `${megabytes} MB, ${blocks.count} blocks${shifting ? ', every fifth key a line break' : ''}: per key (median) the page ${ms(times.page)} ` +
      `(new HTML and table ${ms(times.table)}, reader's blocks ${ms(times.blocks)}, placing ${ms(times.placing)}); the worker's conversion ${ms(times.worker)}`,
  );
  const figure = benchFigures('page-patch');
  const size = `${megabytes}mb${shifting ? '-shifting' : ''}`;
  figure(`${size}-page-per-key-median-ms`, median(times.page));
  figure(`${size}-table-per-key-median-ms`, median(times.table));
  figure(`${size}-blocks-per-key-median-ms`, median(times.blocks));
  figure(`${size}-placing-per-key-median-ms`, median(times.placing));
  figure(`${size}-worker-per-key-median-ms`, median(times.worker));
});
