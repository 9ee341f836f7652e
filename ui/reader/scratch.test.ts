import { test } from 'vitest';
import { typingCorpus } from '../../e2e/typing-corpus';
import { patchedBlocks } from '../render/block-patch';
import { IncrementalRender } from '../render/sections/incremental-render';
import { ArticleBlocks } from './article-blocks';
const plain = { boldAsHeadings: false, math: false };
test('scratch', () => {
  const text = typingCorpus(5);
  const r = new IncrementalRender(plain);
  r.reset(text);
  console.log('sections', r.sectionCount);
  let last = r.conversion();
  const root = document.createElement('article');
  const blocks = new ArticleBlocks(root, { view: () => ({ top: 0, height: 800 }), scrollBy: () => {}, metrics: () => ({ width: 640, fontSize: 16, lineHeight: 27 }), measure: (b) => b.map(() => 30) });
  blocks.replace(last.html, last.blocks ?? null).step();
  const at = text.indexOf('\n\n', text.length / 2) + 2;
  for (let i = 0; i < 6; i++) {
    let t = performance.now();
    const { replaced, shifts } = r.apply([{ from: at + i, to: at + i, insert: i % 2 ? '\n\n' : 'x' }]);
    const w = performance.now() - t;
    t = performance.now();
    const summary = r.summary();
    const s1 = performance.now() - t;
    t = performance.now();
    const next = { ...summary, ...patchedBlocks(last, replaced.map((run, index) => ({ ...run, shift: shifts[index] }))) };
    const p = performance.now() - t;
    t = performance.now();
    blocks.update(next.html, next.lineCount - last.lineCount, next.blocks).step();
    const u = performance.now() - t;
    console.log(`worker ${w.toFixed(1)} summary ${s1.toFixed(1)} splice ${p.toFixed(1)} update ${u.toFixed(1)} blocks ${next.blocks.starts.length} marks ${next.blocks.marks.length}`);
    last = next;
  }
});
