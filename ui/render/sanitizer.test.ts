import { beforeAll, describe, expect, it } from 'vitest';
import { renderMarkdown } from './engine';
import { isSanitizerLoaded, loadSanitizer, sanitizeHtml, sanitizeSvg } from './sanitizer';

function parse(html: string): HTMLElement {
  const container = document.createElement('div');
  container.innerHTML = html;
  return container;
}

function attributesOf(html: string, selector: string): Record<string, string> {
  const element = parse(html).querySelector(selector);
  if (!element) throw new Error(`no ${selector} in ${html}`);
  return Object.fromEntries([...element.attributes].map(({ name, value }) => [name, value]));
}

describe('before loading', () => {
  it('refuses to sanitize', () => {
    expect(isSanitizerLoaded()).toBe(false);
    expect(() => sanitizeHtml('<b>x</b>')).toThrow('HTML sanitiser not loaded');
    expect(() => sanitizeSvg('<svg></svg>')).toThrow('HTML sanitiser not loaded');
  });

  it('shares one pending load', async () => {
    const first = loadSanitizer();
    expect(loadSanitizer()).toBe(first);
    await first;
    expect(isSanitizerLoaded()).toBe(true);
  });
});

describe('document profile', () => {
  beforeAll(() => loadSanitizer());

  it.each([
    ['<img src="https://t.example/a.png" alt="a">', 'img', { 'data-remote-src': 'https://t.example/a.png', alt: 'a' }],
    ['<img src="pics/a.png">', 'img', { 'data-rel-src': 'pics/a.png' }],
    ['<img src="C:\\pics\\a.png">', 'img', {}],
    ['<img src="data:image/png;base64,AAAA">', 'img', { src: 'data:image/png;base64,AAAA' }],
    ['<img src="blob:https://app/1">', 'img', { src: 'blob:https://app/1' }],
    ['<img src="x.png" srcset="https://t.example/1x.png 1x">', 'img', { 'data-rel-src': 'x.png' }],
    ['<a href="https://example.com" target="_self">w</a>', 'a', { href: 'https://example.com', target: '_blank', rel: 'noopener noreferrer' }],
    ['<a href="other.md" target="_blank">f</a>', 'a', { href: 'other.md' }],
    ['<a target="_top">none</a>', 'a', {}],
    ['<p style="color: red; position: fixed">x</p>', 'p', { style: 'color:red' }],
    ['<p style="background: url(https://t.example/p.gif)">x</p>', 'p', {}],
    ['<p style="color: red !important">x</p>', 'p', {}],
    ['<input type="text" value="v">', 'input', { type: 'text', value: 'v', disabled: '' }],
    ['<input type="image" src="https://t.example/i.png">', 'input', { type: 'image', 'data-remote-src': 'https://t.example/i.png', disabled: '' }],
    ['<input type="image" src="i.png">', 'input', { type: 'image', disabled: '' }],
    [
      '<input type="checkbox" class="task-checkbox" data-task-line="3" checked aria-label="A">',
      'input',
      { type: 'checkbox', class: 'task-checkbox', 'data-task-line': '3', checked: '', 'aria-label': 'A' },
    ],
    ['<input type="checkbox" class="other">', 'input', { type: 'checkbox', class: 'other', disabled: '' }],
    [
      '<video src="https://t.example/v.mp4" poster="https://t.example/p.jpg"></video>',
      'video',
      { 'data-remote-src': 'https://t.example/v.mp4', 'data-remote-poster': 'https://t.example/p.jpg' },
    ],
    ['<video src="movie.mp4"></video>', 'video', {}],
    ['<audio><source src="file:///a.mp3"></audio>', 'source', {}],
    ['<table background="https://t.example/bg.png"><tr><td>x</td></tr></table>', 'table', {}],
    ['<div title="url(https://t.example/x)" data-line="4">x</div>', 'div', { 'data-line': '4' }],
    ['<div data-remote-src="javascript:alert(1)">x</div>', 'div', {}],
    ['<img data-remote-src="https://t.example/a.png">', 'img', { 'data-remote-src': 'https://t.example/a.png' }],
    ['<img src="x.png" loading="lazy" decoding="async">', 'img', { loading: 'lazy', decoding: 'async', 'data-rel-src': 'x.png' }],
    ['<a href="https://e.example" ping="https://t.example">p</a>', 'a', { href: 'https://e.example', target: '_blank', rel: 'noopener noreferrer' }],
    ['<video autoplay src="blob:x"></video>', 'video', { src: 'blob:x' }],
    ['<button formaction="https://t.example">b</button>', 'button', {}],
    ['<input autofocus>', 'input', { disabled: '' }],
  ])('%s', (html, selector, attributes) => {
    expect(attributesOf(sanitizeHtml(html), selector)).toEqual(attributes);
  });

  it.each([
    ['<svg><rect fill="url(#grad)"></rect></svg>', 'rect', { fill: 'url(#grad)' }],
    ['<svg><rect fill="url(https://t.example/g#x)"></rect></svg>', 'rect', {}],
    ['<svg><a href="#icon"><text>x</text></a></svg>', 'a', { href: '#icon' }],
    ['<svg><a href="https://t.example/s.svg"><text>x</text></a></svg>', 'a', {}],
    ['<svg><image href="data:image/png;base64,AA"></image></svg>', 'image', { href: 'data:image/png;base64,AA' }],
    ['<svg><image xlink:href="https://t.example/i.png"></image></svg>', 'image', {}],
  ])('SVG in a document: %s', (html, selector, attributes) => {
    expect(attributesOf(sanitizeHtml(html), selector)).toEqual(attributes);
  });

  // WebKit follows an href on any MathML element; the reader only sees links in <a>.
  it.each([
    ['<math href="index.html"><mi>x</mi></math>', 'math', {}],
    ['<math href="export.html" display="block"><mi>x</mi></math>', 'math', { display: 'block' }],
    ['<math><mrow href="https://e.example"><mi>x</mi></mrow></math>', 'mrow', {}],
    ['<math><mi xlink:href="index.html">x</mi></math>', 'mi', {}],
    ['<math><mtext href="#h-t">x</mtext></math>', 'mtext', {}],
    ['<svg><a href="index.html"><text>x</text></a></svg>', 'a', {}],
    ['<svg><a xlink:href="export.html"><text>x</text></a></svg>', 'a', {}],
  ])('a formula or drawing is no link: %s', (html, selector, attributes) => {
    expect(attributesOf(sanitizeHtml(html), selector)).toEqual(attributes);
  });

  it.each(['style', 'form', 'textarea', 'select', 'iframe', 'object', 'embed', 'base', 'link', 'meta', 'template', 'noscript', 'map'])('removes <%s>', (tag) => {
    expect(sanitizeHtml(`<p>x</p><${tag}></${tag}>`)).toBe('<p>x</p>');
  });

  it('sends a document with raw HTML through the profile', () => {
    const result = renderMarkdown('# T\n\n<img src="https://t.example/a.png" onerror="x()"> [w](https://e.example)<br>', {
      boldAsHeadings: false,
      math: false,
    });
    expect(result.needsSanitizer).toBe(false);
    expect(result.html).toBe(
      '<h1 data-line="0" id="h-t">T</h1>\n' +
        '<p data-line="2"><img data-remote-src="https://t.example/a.png"> ' +
        '<a href="https://e.example" target="_blank" rel="noopener noreferrer">w</a><br></p>\n',
    );
  });
});

describe('SVG profile', () => {
  beforeAll(() => loadSanitizer());

  it('drops style sheets that fetch and keeps the rest', () => {
    const svg = sanitizeSvg(
      '<svg xmlns="http://www.w3.org/2000/svg"><style>@import url(https://t.example/a.css);</style>' +
        '<style>.a { fill: red; }</style><style>.b { background: url(https://t.example/b.png) }</style>' +
        '<style>.c { background: -webkit-image-set("x.png" 1x) }</style><style>.d { fill: url(#g) }</style>' +
        '<rect class="a"></rect></svg>',
    );
    const styles = [...parse(svg).querySelectorAll('style')].map((style) => style.textContent);
    expect(styles).toEqual(['.a { fill: red; }', '.d { fill: url(#g) }']);
    expect(svg).toContain('<rect class="a"></rect>');
  });

  it.each([
    ['an import spelled with an escape', String.raw`@\69mport "https://t.example/a.css";`],
    ['an import with an escaped letter', String.raw`@i\mport "https://t.example/a.css";`],
    ['a mask from a class definition, escaped', String.raw`.evil > * { mask-image: u\72l(http://t.example/m.png) !important; }`],
    ['an escaped image set', String.raw`.c { background: im\61ge-set("https://t.example/x.png" 1x) }`],
  ])('drops a style sheet with %s', (_name, css) => {
    const svg = sanitizeSvg(`<svg xmlns="http://www.w3.org/2000/svg"><style>${css}</style><rect></rect></svg>`);
    expect(parse(svg).querySelector('style')).toBeNull();
  });

  it.each([
    ['an image', '<svg><image href="http://t.example/beacon.png" width="10" height="10"></image></svg>', 'image'],
    ['a filter image', '<svg><filter id="f"><feImage href="https://t.example/f.png"></feImage></filter></svg>', 'feImage'],
    ['a use of an outside drawing', '<svg><use xlink:href="https://t.example/s.svg#a"></use></svg>', 'use'],
  ])('keeps %s but not its outside address', (_name, markup, selector) => {
    const element = parse(sanitizeSvg(markup)).querySelector(selector);
    expect(element?.getAttribute('href') ?? null).toBeNull();
    expect(element?.getAttribute('xlink:href') ?? null).toBeNull();
  });

  it.each([
    ['<svg><script>alert(1)</script><g></g></svg>', 'script'],
    ['<svg><foreignObject><div>x</div></foreignObject></svg>', 'foreignObject'],
    ['<svg><a href="javascript:alert(1)"><text>x</text></a></svg>', '[href]'],
    ['<svg><rect onclick="alert(1)"></rect></svg>', '[onclick]'],
  ])('removes the unsafe part of %s', (svg, selector) => {
    expect(parse(sanitizeSvg(svg)).querySelector(selector)).toBeNull();
  });

  it('drops HTML outside the SVG profile', () => {
    expect(sanitizeSvg('<svg><g></g></svg><p>x</p>')).toBe('<svg><g></g></svg>x');
  });
});
