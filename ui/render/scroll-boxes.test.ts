import { expect, test } from 'vitest';
import { reachScrollBoxes } from './scroll-boxes';

test('every box that scrolls sideways is in the tab order, and nothing else is', () => {
  const root = document.createElement('article');
  root.innerHTML = [
    '<div class="code-block"><div class="code-toolbar"><button class="code-copy">Copy</button></div><pre><code>a</code></pre></div>',
    '<pre><code>indented</code></pre>',
    '<div class="table-wrap"><table><tr><td>1</td></tr></table></div>',
    '<div class="katex-block">x</div>',
    '<div class="mermaid-block"><pre class="mermaid-source"><code>graph TD</code></pre></div>',
    '<p>text</p>',
  ].join('');
  reachScrollBoxes(root);
  const stops = [...root.querySelectorAll('[tabindex="0"]')].map((box) => box.tagName.toLowerCase() + '.' + box.className);
  expect(stops).toEqual(['pre.', 'pre.', 'div.table-wrap', 'div.katex-block', 'div.mermaid-block']);
});

test('a box placed on its own, as the reader places a changed block, is a stop too', () => {
  const root = document.createElement('article');
  root.innerHTML = '<div class="table-wrap"><table><tr><td>1</td></tr></table></div>';
  const box = root.firstElementChild!;
  reachScrollBoxes(box);
  expect(box.getAttribute('tabindex')).toBe('0');
});
