import type { PrintMark } from '../../platform/types';
import { slugify } from '../slug';

// Enough words to tell a note apart from the text before it, few enough to stay on one line.
const TARGET_TEXT_LIMIT = 40;

// Typeset math keeps its formula's markup beside the drawing, for assistive technology only.
const UNSHOWN = '.katex-mathml';

function shownText(element: Element, leaveOut?: string): string {
  let text = '';
  const skipped = leaveOut ? `${UNSHOWN}, ${leaveOut}` : UNSHOWN;
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement?.closest(skipped)) continue;
    text += node.nodeValue ?? '';
  }
  // The variation selector that asks for a glyph's text form is not among the printed text.
  return text
    .replace(/[\uFE0E\uFE0F]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

function firstWords(text: string): string {
  if (text.length <= TARGET_TEXT_LIMIT) return text;
  const cut = text.lastIndexOf(' ', TARGET_TEXT_LIMIT);
  return text.slice(0, cut > 0 ? cut : TARGET_TEXT_LIMIT);
}

function decodeFragment(fragment: string): string {
  try {
    return decodeURIComponent(fragment);
  } catch {
    return fragment;
  }
}

/** The id of the element a "#fragment" link leads to, found as the reader finds it. */
function linkTarget(ids: ReadonlySet<string>, href: string): string | undefined {
  const fragment = decodeFragment(href.slice(1));
  return [`h-${fragment}`, fragment, `h-${slugify(fragment)}`].find((id) => id && ids.has(id));
}

const webAddress = /^(https?:|mailto:)/i;

/**
 * The marks of the document under `root`, in its order: every heading, every link to a
 * place of the document or to the web, and every element such a link leads to.
 */
export function printMarks(root: ParentNode): PrintMark[] {
  const insideLinks = new Map<Element, string>();
  const targetIds = new Set<string>();
  const ids = new Set([...root.querySelectorAll('[id]')].map((element) => element.id));
  for (const link of root.querySelectorAll('a[href^="#"]')) {
    const target = linkTarget(ids, link.getAttribute('href') ?? '');
    if (!target) continue;
    insideLinks.set(link, `#${target}`);
    targetIds.add(target);
  }
  const marks: PrintMark[] = [];
  for (const element of root.querySelectorAll('h1, h2, h3, h4, h5, h6, a[href], [id]')) {
    const mark: PrintMark = { text: '' };
    const heading = /^H[1-6]$/.test(element.tagName);
    if (heading) {
      mark.level = Number(element.tagName[1]);
      mark.text = shownText(element);
    }
    if (element.id && (heading || targetIds.has(element.id))) mark.id = element.id;
    if (element.matches('a[href]')) {
      const href = element.getAttribute('href') ?? '';
      const inside = insideLinks.get(element);
      if (inside) mark.href = inside;
      else if (webAddress.test(href)) mark.href = href;
      mark.text = shownText(element);
    } else if (!heading && mark.id) {
      // A note's text without its way back, which is a mark of its own.
      mark.text = firstWords(shownText(element, 'a[href]'));
    }
    if (mark.text && (mark.level || mark.id || mark.href)) marks.push(mark);
  }
  return marks;
}
