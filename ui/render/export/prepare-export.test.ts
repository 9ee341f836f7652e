import { describe, expect, it } from 'vitest';
import { prepareExportContent } from './prepare-export';

function prepared(html: string): string {
  const root = document.createElement('div');
  root.innerHTML = html;
  prepareExportContent(root);
  return root.innerHTML;
}

describe('preparing the content', () => {
  it.each([
    [
      'copy buttons go, the toolbar stays',
      '<div class="code-block"><div class="code-toolbar"><span>js</span><button class="code-copy">Copy</button></div></div>',
      '<div class="code-block"><div class="code-toolbar"><span>js</span></div></div>',
    ],
    [
      'task boxes are disabled and ticked ones keep their tick',
      '<input type="checkbox" class="task-checkbox" checked=""><input type="checkbox" class="task-checkbox">',
      '<input type="checkbox" class="task-checkbox" checked="" disabled=""><input type="checkbox" class="task-checkbox" disabled="">',
    ],
    [
      'other check boxes are left alone',
      '<input type="checkbox">',
      '<input type="checkbox">',
    ],
    [
      'relative pictures get their written address back',
      '<img alt="a" data-rel-src="pics/a%20b.png">',
      '<img alt="a" src="pics/a%20b.png">',
    ],
    [
      'remote pictures and posters are restored',
      '<img data-remote-src="https://example.com/a.png"><video data-remote-src="http://x/v.mp4" data-remote-poster="https://x/p.jpg"></video>',
      '<img src="https://example.com/a.png"><video src="http://x/v.mp4" poster="https://x/p.jpg"></video>',
    ],
    [
      'line, highlight and task line markers are removed',
      '<p data-line="3">a</p><pre data-line="5"><code class="hljs" data-hl="1">b</code></pre><input class="x" data-task-line="7">',
      '<p>a</p><pre><code class="hljs">b</code></pre><input class="x">',
    ],
    [
      'a drawn diagram keeps its rendered mark, so its source stays hidden as in the reader',
      '<div class="mermaid-block" data-line="1" data-rendered="1"><div class="mermaid-diagram"></div></div>',
      '<div class="mermaid-block" data-rendered="1"><div class="mermaid-diagram"></div></div>',
    ],
  ])('%s', (_, before, after) => {
    expect(prepared(before)).toBe(after);
  });

  it('keeps a box ticked that was ticked on the page, not in the markup', () => {
    const root = document.createElement('div');
    root.innerHTML = '<input type="checkbox" class="task-checkbox">';
    root.querySelector('input')!.checked = true;
    prepareExportContent(root);
    expect(root.innerHTML).toBe('<input type="checkbox" class="task-checkbox" disabled="" checked="">');
  });
});
