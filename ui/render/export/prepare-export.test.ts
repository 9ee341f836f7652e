import { describe, expect, it } from 'vitest';
import { prepareExportContent } from './prepare-export';

function prepared(html: string, remoteImages = false): string {
  const root = document.createElement('div');
  root.innerHTML = html;
  prepareExportContent(root, remoteImages);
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
    ['other check boxes are left alone', '<input type="checkbox">', '<input type="checkbox">'],
    ['relative pictures get their written address back', '<img alt="a" data-rel-src="pics/a%20b.png">', '<img alt="a" src="pics/a%20b.png">'],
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

  const link = (address: string, label = address) => `<a href="${address}" target="_blank" rel="noopener noreferrer">${label}</a>`;

  it.each([
    [
      'a picture becomes a link labelled with its text, or its address without one',
      '<p>See <img alt="the map" data-remote-src="https://x/map.png"> and <img data-remote-src="http://x/b.png"></p>',
      `<p>See ${link('https://x/map.png', 'the map')} and ${link('http://x/b.png')}</p>`,
    ],
    [
      'a picture inside a link keeps its address as a title',
      '<a href="https://x/">Go <img alt="badge" data-remote-src="https://x/badge.svg"></a>',
      '<a href="https://x/">Go <span title="https://x/badge.svg">badge</span></a>',
    ],
    [
      'a video becomes links to its sources, and its poster goes',
      '<video controls="" data-remote-poster="https://x/p.jpg"><source data-remote-src="https://x/v.webm"><source data-remote-src="https://x/v.mp4"><track data-remote-src="https://x/en.vtt"></video>',
      `${link('https://x/v.webm')} ${link('https://x/v.mp4')}`,
    ],
    ['an audio element with its own address becomes a link', '<audio controls="" data-remote-src="https://x/a.ogg"></audio>', link('https://x/a.ogg')],
    [
      'a video that plays from the page loses only its remote poster',
      '<video src="data:video/mp4;base64,AAAA" data-remote-poster="https://x/p.jpg"></video>',
      '<video src="data:video/mp4;base64,AAAA"></video>',
    ],
  ])('without remote images, %s', (_, before, after) => {
    expect(prepared(before)).toBe(after);
  });

  it('with remote images, pictures and posters get their addresses back', () => {
    expect(prepared('<img data-remote-src="https://example.com/a.png"><video data-remote-src="http://x/v.mp4" data-remote-poster="https://x/p.jpg"></video>', true)).toBe(
      '<img src="https://example.com/a.png"><video src="http://x/v.mp4" poster="https://x/p.jpg"></video>',
    );
  });

  it('keeps a box ticked that was ticked on the page, not in the markup', () => {
    const root = document.createElement('div');
    root.innerHTML = '<input type="checkbox" class="task-checkbox">';
    root.querySelector('input')!.checked = true;
    prepareExportContent(root, false);
    expect(root.innerHTML).toBe('<input type="checkbox" class="task-checkbox" disabled="" checked="">');
  });
});
