import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { showPageForPrinting } from './print-page';

const page = [
  '<!doctype html>',
  '<html lang="en" data-theme="light">',
  '<head><meta http-equiv="Content-Security-Policy" content="script-src \'none\'"><title>notes</title>',
  '<style>.markdown-body { color: black; }</style></head>',
  '<body><main class="markdown-body">',
  '<p><img alt="map" loading="lazy" src="pics/a%20b.png"></p>',
  '<p><img alt="gone" loading="lazy" src="missing.png"> <img loading="lazy" src="gone.png"></p>',
  '<p><img alt="inline" loading="lazy" src="data:image/png;base64,AAAA"></p>',
  '</main></body></html>',
].join('\n');

const readAsset = vi.fn(async (_docPath: string, relative: string) => {
  if (relative === 'pics/a b.png') return new Uint8Array([1, 2, 3]);
  throw new Error(`NotFound|${relative}: No such file or directory`);
});

let fontsLoaded: () => void;
let decoded: string[];

beforeEach(() => {
  document.head.replaceChildren();
  document.body.replaceChildren();
  decoded = [];
  let urls = 0;
  readAsset.mockClear();
  URL.createObjectURL = () => `blob:nivra://app/${(urls += 1)}`;
  const ready = new Promise<void>((resolve) => (fontsLoaded = resolve));
  Object.defineProperty(document, 'fonts', { configurable: true, value: { ready } });
  HTMLImageElement.prototype.decode = function decode(this: HTMLImageElement) {
    decoded.push(this.getAttribute('src') ?? '');
    return Promise.resolve();
  };
});

afterEach(() => {
  Reflect.deleteProperty(URL, 'createObjectURL');
  Reflect.deleteProperty(document, 'fonts');
  Reflect.deleteProperty(HTMLImageElement.prototype, 'decode');
});

describe('showing an exported page to print it', () => {
  it('takes its styles and content, reads the pictures beside the document and stands placeholders for missing ones', async () => {
    fontsLoaded();
    await showPageForPrinting(page, '/home/me/notes.md', readAsset);
    expect(readAsset.mock.calls.map(([docPath, relative]) => [docPath, relative]).sort()).toEqual([
      ['/home/me/notes.md', 'gone.png'],
      ['/home/me/notes.md', 'missing.png'],
      ['/home/me/notes.md', 'pics/a b.png'],
    ]);
    expect(document.title).toBe('notes');
    expect(document.documentElement.dataset.theme).toBe('light');
    // The page's own policy would keep out the application's math style sheet and fonts.
    expect([...document.head.children].map((element) => element.outerHTML)).toEqual(['<title>notes</title>', '<style>.markdown-body { color: black; }</style>']);
    const main = document.body.querySelector('main.markdown-body')!;
    expect([...main.querySelectorAll('img')].map((image) => [image.alt, image.getAttribute('src'), image.hasAttribute('loading')])).toEqual([
      ['map', 'blob:nivra://app/1', false],
      ['inline', 'data:image/png;base64,AAAA', false],
    ]);
    expect([...main.querySelectorAll('.img-placeholder')].map((placeholder) => placeholder.textContent)).toEqual(['Image: gone', 'Image: gone.png']);
    expect(decoded).toEqual(['blob:nivra://app/1', 'data:image/png;base64,AAAA']);
  });

  it('is ready only once the fonts in use have loaded', async () => {
    let shown = false;
    const showing = showPageForPrinting(page, '/home/me/notes.md', readAsset).then(() => (shown = true));
    await vi.waitFor(() => expect(decoded).toHaveLength(2));
    await new Promise((resolve) => setTimeout(resolve));
    expect(shown).toBe(false);
    fontsLoaded();
    await showing;
    expect(shown).toBe(true);
  });
});
