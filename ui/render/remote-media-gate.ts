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

const kinds: Record<string, string> = { video: 'Video', audio: 'Audio' };

function moveBack(element: Element, marker: string, attribute: string): void {
  const value = element.getAttribute(marker);
  if (value === null) return;
  element.removeAttribute(marker);
  element.setAttribute(attribute, value);
}

function restore(element: Element, reload: Set<HTMLMediaElement>): void {
  moveBack(element, 'data-remote-src', 'src');
  moveBack(element, 'data-remote-poster', 'poster');
  element.removeAttribute('hidden');
  if (element.previousElementSibling?.classList.contains('remote-placeholder')) {
    element.previousElementSibling.remove();
  }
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

function withhold(element: Element): void {
  if (element.localName === 'source' || element.localName === 'track' || element.hasAttribute('hidden')) return;
  element.setAttribute('hidden', '');
  element.before(placeholderFor(element));
}

/**
 * Shows or hides the article's remote media according to `access`, and answers how many
 * items stay withheld (the reader publishes it as `remoteBlocked`). Hidden items already
 * have their placeholder, so running the gate again on the same content adds none.
 */
export function gateRemoteMedia(article: Element, access: RemoteMediaAccess): number {
  const allowed = access.remoteImages || access.remoteAllowed.has(access.documentKey);
  const reload = new Set<HTMLMediaElement>();
  let withheld = 0;
  for (const element of article.querySelectorAll('[data-remote-src], [data-remote-poster]')) {
    if (allowed) {
      restore(element, reload);
    } else {
      withheld += 1;
      withhold(element);
    }
  }
  for (const media of reload) media.load();
  return withheld;
}
