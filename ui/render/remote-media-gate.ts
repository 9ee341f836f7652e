import type { Document } from '../model/document.svelte';
import { parseUrl, plainPlaceholderBase } from './url-rules';

/** What decides whether a document may load media from the internet. */
export interface RemoteMediaAccess {
  /** The setting that allows remote media in every document. */
  remoteImages: boolean;
  /** Document keys allowed for this run of the application. */
  remoteAllowed: ReadonlySet<string>;
  /** The shown document's key: its file reference id, or its own id without a file. */
  documentKey: string;
}

/** The key under which a document's remote media are allowed: its file's id, else its own. */
export function remoteKey(doc: Pick<Document, 'id' | 'ref'>): string {
  return doc.ref?.id ?? doc.id;
}

/** Puts `nodes` where `node` stands; `node` may be among them. */
export type NodeSwap = (node: ChildNode, nodes: readonly ChildNode[]) => void;

const swapInPlace: NodeSwap = (node, nodes) => node.replaceWith(...nodes);

const kinds: Record<string, string> = { video: 'Video', audio: 'Audio' };

function moveBack(element: Element, marker: string, attribute: string): void {
  const value = element.getAttribute(marker);
  if (value === null) return;
  element.removeAttribute(marker);
  element.setAttribute(attribute, value);
}

function restore(element: Element, reload: Set<HTMLMediaElement>, swap: NodeSwap): void {
  moveBack(element, 'data-remote-src', 'src');
  moveBack(element, 'data-remote-poster', 'poster');
  element.removeAttribute('hidden');
  const placeholder = element.previousElementSibling;
  if (placeholder?.classList.contains('remote-placeholder')) swap(placeholder, []);
  // A media element picks its source only when it loads, so a restored <source> needs one.
  const media = element.parentElement;
  if (element.localName === 'source' && media instanceof HTMLMediaElement) reload.add(media);
}

function placeholderFor(element: Element): HTMLSpanElement {
  const url = element.getAttribute('data-remote-src') ?? element.getAttribute('data-remote-poster') ?? '';
  const host = parseUrl(url, plainPlaceholderBase)?.host ?? url;
  const label = element.getAttribute('alt') || host;
  const placeholder = element.ownerDocument.createElement('span');
  placeholder.className = 'img-placeholder remote-placeholder';
  placeholder.title = url;
  placeholder.textContent = `${kinds[element.localName] ?? 'Image'} from the internet: ${label}`;
  return placeholder;
}

function withhold(element: Element, swap: NodeSwap): void {
  if (element.localName === 'source' || element.localName === 'track' || element.hasAttribute('hidden')) return;
  element.setAttribute('hidden', '');
  swap(element, [placeholderFor(element), element]);
}

/** The elements the gate holds back: media whose internet source waits in a marker attribute. */
export const remoteMediaSelector = '[data-remote-src], [data-remote-poster]';

/** Whether `access` lets the document's remote media load. */
export function remoteMediaAllowed(access: RemoteMediaAccess): boolean {
  return access.remoteImages || access.remoteAllowed.has(access.documentKey);
}

/**
 * Shows or hides the article's remote media according to `access`, and answers how many
 * items stay withheld (the reader publishes it as `remoteBlocked`). Hidden items already
 * have their placeholder, so running the gate again on the same content adds none.
 * Placeholders come and go through `swap`.
 */
export function gateRemoteMedia(article: Element, access: RemoteMediaAccess, swap: NodeSwap = swapInPlace): number {
  const allowed = remoteMediaAllowed(access);
  const reload = new Set<HTMLMediaElement>();
  let withheld = 0;
  for (const element of article.querySelectorAll(remoteMediaSelector)) {
    if (allowed) {
      restore(element, reload, swap);
    } else {
      withheld += 1;
      withhold(element, swap);
    }
  }
  for (const media of reload) media.load();
  return withheld;
}
