import { htmlText } from './html-text';

/**
 * The parts of a block that find leaves out of its text, as a selector and as the words whose
 * absence from a block's HTML shows that it holds none of them.
 */
export interface Unsearched {
  readonly selector: string;
  readonly markers: readonly string[];
}

// What the page shows around the document's text rather than of it, or does not show at all:
// a code block's language label and Copy button; the labels that stand in for pictures held
// back or not found, whose words come and go with a setting or a file beside the document;
// what the page hides, media held back with it, and the fallback text of media elements. None
// of these is searched whether or not its block is placed, so a block's text is the same
// before and after finishing adds or hides them.
const chrome: readonly [selector: string, marker: string][] = [
  ['.code-toolbar', 'code-toolbar'],
  ['.img-placeholder', 'img-placeholder'],
  ['.mermaid-diagram', 'mermaid-diagram'],
  ['.mermaid-error', 'mermaid-error'],
  ['[hidden]', 'hidden'],
  ['[data-remote-src]', 'data-remote-'],
  ['[data-remote-poster]', 'data-remote-'],
  ['video', '<video'],
  ['audio', '<audio'],
];

function scope(parts: readonly [string, string][]): Unsearched {
  return { selector: parts.map(([selector]) => selector).join(', '), markers: [...new Set(parts.map(([, marker]) => marker))] };
}

// While diagrams are drawn, a diagram block shows a picture whose words are known only once it
// is drawn, and hides its source: none of it is searched. With diagrams off it shows its source.
const drawn = scope([...chrome, ['.mermaid-block', 'mermaid-block']]);
const undrawn = scope(chrome);

/** What find leaves out while diagrams are drawn (`diagramsDrawn`) or shown as their source. */
export function unsearched(diagramsDrawn: boolean): Unsearched {
  return diagramsDrawn ? drawn : undrawn;
}

// Nodes parsed apart from the page belong to another document: their kind is read from the node.
const isText = (node: Node): node is Text => node.nodeType === Node.TEXT_NODE;
const isElement = (node: Node): node is Element => node.nodeType === Node.ELEMENT_NODE;

/** The text nodes under `nodes` that find searches, in document order. */
export function searchedTextNodes(nodes: readonly Node[], skip: Unsearched): Text[] {
  const texts: Text[] = [];
  for (const root of nodes) {
    if (isText(root)) texts.push(root);
    if (!isElement(root) || root.matches(skip.selector)) continue;
    const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode: (node) => (isText(node) ? NodeFilter.FILTER_ACCEPT : (node as Element).matches(skip.selector) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_SKIP),
    });
    for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
  }
  return texts;
}

/** The text find searches in `nodes`: that of their searched text nodes, joined. */
export function searchedText(nodes: readonly Node[], skip: Unsearched): string {
  let text = '';
  for (const node of nodes) {
    if (isText(node)) text += node.data;
    if (!isElement(node) || node.matches(skip.selector)) continue;
    // Most blocks hold nothing left out, and their text is read in one call.
    if (node.querySelector(skip.selector) === null) text += node.textContent ?? '';
    else for (const part of searchedTextNodes([node], skip)) text += part.data;
  }
  return text;
}

/**
 * The text find searches in a block made from `html` once it is placed and finished, worked
 * out without placing it: from the markup alone where it holds nothing left out, else from
 * `doc`'s parser apart from the page, so nothing in it loads.
 */
export function htmlSearchedText(html: string, skip: Unsearched, doc: Document): string {
  const plain = skip.markers.some((marker) => html.includes(marker)) ? null : htmlText(html);
  if (plain !== null) return plain;
  const template = doc.createElement('template');
  template.innerHTML = html;
  return searchedText([...template.content.childNodes], skip);
}
