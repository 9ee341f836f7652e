import { beforeAll, describe, expect, it } from 'vitest';
import { renderMarkdown } from './engine';
import { loadMath } from './math-loader';
import { gateRemoteMedia } from './remote-media-gate';
import { loadSanitizer } from './sanitizer';
import { isRemoteUrl } from './url-rules';

const fixtures = import.meta.glob<string>('./fixtures/hostile/*.md', { query: '?raw', import: 'default', eager: true });
const cases = Object.entries(fixtures).map(([path, text]) => [path.replace(/^.*\//, ''), text] as const);

// Deliberately independent of the sanitizer's own rules: these say what a reader page may
// contain, not how the sanitizer gets there.
const dangerousElements =
  'script, iframe, frame, frameset, object, embed, applet, portal, base, link, meta, style, form, ' +
  'template, noscript, foreignObject, animate, set, animateMotion, animateTransform';
const urlAttributes = new Set([
  'href',
  'xlink:href',
  'src',
  'action',
  'formaction',
  'poster',
  'data',
  'cite',
  'longdesc',
  'to',
  'from',
  'values',
  'data-remote-src',
  'data-remote-poster',
  'data-rel-src',
]);
const scriptUrl = /^(javascript|vbscript|livescript):|^data:(?!image\/)/i;
const fetchingAttributes = ['srcset', 'background', 'lowsrc', 'dynsrc', 'ping', 'srcdoc'];
const loadedAttributes = ['src', 'poster', 'data'];
const cssFetch = /url\s*\(|@import|image-set|expression|\\/i;
const svgNamespace = 'http://www.w3.org/2000/svg';

function problemsIn(root: Element): string[] {
  const problems: string[] = [];
  if (root.querySelector(dangerousElements)) problems.push(`element ${root.querySelector(dangerousElements)?.localName}`);
  for (const element of root.querySelectorAll('*')) {
    const where = `<${element.localName}>`;
    for (const { name, value } of [...element.attributes]) {
      const compact = value.replace(/[\u0000-\u0020]/g, '');
      if (/^on/i.test(name) || name === 'http-equiv') problems.push(`${where} executable ${name}`);
      if (urlAttributes.has(name) && scriptUrl.test(compact)) problems.push(`${where} script URL in ${name}`);
      if (fetchingAttributes.includes(name)) problems.push(`${where} fetching ${name}`);
      if (loadedAttributes.includes(name) && isRemoteUrl(value)) problems.push(`${where} network ${name}`);
      if (name.startsWith('data-remote-') && !isRemoteUrl(value)) problems.push(`${where} planted ${name}`);
      if (name === 'style' && cssFetch.test(value)) problems.push(`${where} CSS fetch in style`);
    }
    if (element.namespaceURI === svgNamespace) {
      for (const { name, value } of [...element.attributes]) {
        if (/url\s*\(\s*['"]?\s*[^#\s'"]/i.test(value)) problems.push(`${where} CSS fetch in ${name}`);
      }
      for (const name of ['href', 'xlink:href']) {
        const value = element.getAttribute(name);
        if (value && !value.startsWith('#') && !/^data:image\//i.test(value)) problems.push(`${where} SVG ${name}`);
      }
    }
  }
  return problems;
}

function parse(html: string): HTMLElement {
  const container = document.createElement('article');
  container.innerHTML = html;
  return container;
}

describe.each([
  ['math off', { boldAsHeadings: true, math: false }],
  ['math on', { boldAsHeadings: true, math: true }],
])('hostile documents, %s', (_name, options) => {
  beforeAll(() => Promise.all([loadSanitizer(), loadMath()]));

  it.each(cases)('%s renders harmless HTML', (_file, text) => {
    const result = renderMarkdown(text, options);
    expect(result.needsSanitizer).toBe(false);
    expect(result.html).not.toBe('');
    const article = parse(result.html);
    expect(problemsIn(article)).toEqual([]);
    // Serialising and parsing again is where mutation attacks come alive.
    expect(problemsIn(parse(article.innerHTML))).toEqual([]);
    gateRemoteMedia(article, { remoteImages: false, remoteAllowed: new Set(), documentKey: 'hostile' });
    expect(problemsIn(article)).toEqual([]);
  });

  // An attack that swallows the rest of its document would hide the ones after it.
  it.each(cases)('%s renders harmless HTML block by block', (_file, text) => {
    for (const block of text.split(/\n\s*\n/)) {
      const article = parse(renderMarkdown(block, options).html);
      expect(problemsIn(article), block).toEqual([]);
      expect(problemsIn(parse(article.innerHTML)), block).toEqual([]);
    }
  });
});

it('gives KaTeX commands no links, images or data attributes', async () => {
  await Promise.all([loadSanitizer(), loadMath()]);
  const article = parse(renderMarkdown(fixtures['./fixtures/hostile/katex-commands.md'], { boldAsHeadings: false, math: true }).html);
  expect(article.querySelectorAll('.katex, .katex-error').length).toBeGreaterThan(5);
  expect(article.querySelectorAll('a, img')).toHaveLength(0);
  const attributes = [...article.querySelectorAll('*')].flatMap((element) => [...element.attributes].map((a) => a.name));
  expect(attributes.filter((name) => name.startsWith('data-') && name !== 'data-line')).toEqual([]);
});

it('keeps the remote pictures of a hostile document behind the gate', async () => {
  await loadSanitizer();
  const article = parse(renderMarkdown(fixtures['./fixtures/hostile/tracking-pixels.md'], { boldAsHeadings: false, math: false }).html);
  expect(gateRemoteMedia(article, { remoteImages: false, remoteAllowed: new Set(), documentKey: 'hostile' })).toBeGreaterThan(8);
  expect(article.querySelectorAll('[src]')).toHaveLength(0);
});
