import { filterInlineStyle, refersOutside } from './css-rules';
import { isAllowedImageSrc, isExternalLink, isRemoteUrl } from './url-rules';

const htmlNamespace = 'http://www.w3.org/1999/xhtml';
const svgNamespace = 'http://www.w3.org/2000/svg';
const mathMlNamespace = 'http://www.w3.org/1998/Math/MathML';
const gatedSources: [attribute: string, marker: string][] = [
  ['src', 'data-remote-src'],
  ['poster', 'data-remote-poster'],
];
const mediaElements = new Set(['video', 'audio', 'source', 'track']);

function isHtml(element: Element, name: string): boolean {
  return element.namespaceURI === htmlNamespace && element.localName === name;
}

function move(element: Element, from: string, to: string): void {
  const value = element.getAttribute(from) ?? '';
  element.removeAttribute(from);
  element.setAttribute(to, value);
}

function filterStyle(element: Element): void {
  const style = element.getAttribute('style');
  if (style === null) return;
  const kept = filterInlineStyle(style);
  if (kept === '') element.removeAttribute('style');
  else element.setAttribute('style', kept);
}

function setLinkTarget(element: Element): void {
  if (isExternalLink(element.getAttribute('href') ?? '')) {
    element.setAttribute('target', '_blank');
    element.setAttribute('rel', 'noopener noreferrer');
  } else {
    element.removeAttribute('target');
  }
}

// The gate turns a marker back into a live source when the user allows remote media, so a
// marker the author wrote must hold a remote URL like the ones this hook writes itself.
function gateRemoteSources(element: Element): void {
  for (const [attribute, marker] of gatedSources) {
    const planted = element.getAttribute(marker);
    if (planted !== null && !isRemoteUrl(planted)) element.removeAttribute(marker);
    const value = element.getAttribute(attribute);
    if (value !== null && isRemoteUrl(value)) move(element, attribute, marker);
  }
}

function removeOutsideReferences(element: Element): void {
  for (const { name, value } of [...element.attributes]) {
    if (name !== 'style' && refersOutside(value)) element.removeAttribute(name);
  }
}

function keepSvgFragmentLinks(element: Element): void {
  for (const name of ['href', 'xlink:href']) {
    const value = element.getAttribute(name);
    if (value !== null && value !== '' && !value.startsWith('#') && !/^data:image\//i.test(value)) {
      element.removeAttribute(name);
    }
  }
}

// WebKit follows an href on any MathML element as a link, past the reader, which handles
// the links of <a> elements only: such a link would navigate the application's own view.
function dropMathLinks(element: Element): void {
  element.removeAttribute('href');
  element.removeAttribute('xlink:href');
}

function neutraliseInput(element: Element): void {
  const isTaskBox = element.getAttribute('type')?.toLowerCase() === 'checkbox' && element.classList.contains('task-checkbox');
  if (isTaskBox) return;
  element.setAttribute('disabled', '');
  element.removeAttribute('src');
}

/**
 * The sanitizer's one `afterSanitizeAttributes` hook, shared by the document and SVG
 * profiles: filters inline style, points external links outside, withholds remote and
 * local sources, strips attributes that would fetch anything, and keeps links in <a>.
 */
export function sanitizeAttributes(element: Element): void {
  filterStyle(element);
  if (isHtml(element, 'a')) setLinkTarget(element);
  gateRemoteSources(element);
  removeOutsideReferences(element);
  element.removeAttribute('srcset');
  element.removeAttribute('background');
  if (element.namespaceURI === svgNamespace) keepSvgFragmentLinks(element);
  if (element.namespaceURI === mathMlNamespace) dropMathLinks(element);
  if (isHtml(element, 'img')) {
    const src = element.getAttribute('src');
    if (src !== null && !isAllowedImageSrc(src)) move(element, 'src', 'data-rel-src');
  }
  if (isHtml(element, 'input')) neutraliseInput(element);
  if (element.namespaceURI === htmlNamespace && mediaElements.has(element.localName)) {
    const src = element.getAttribute('src');
    if (src !== null && !/^(https?:|data:image\/|blob:)/i.test(src)) element.removeAttribute('src');
  }
}
