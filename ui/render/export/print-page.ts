import { AssetCache, type AssetReader, type ObjectUrls } from '../../platform/asset-cache';
import { imagePlaceholder } from '../image-placeholder';
import { loadMath } from '../math-loader';
import { isAllowedImageSrc } from '../url-rules';

const objectUrls: ObjectUrls = { create: (blob) => URL.createObjectURL(blob), revoke: (url) => URL.revokeObjectURL(url) };

/**
 * Gives the pictures beside the document, written as relative addresses, the bytes the
 * host reads for them, as the reader does; one that cannot be read becomes the reader's
 * placeholder. Runs in the inert document, so no relative address is ever fetched.
 */
async function resolveLocalImages(root: ParentNode, docPath: string, readAsset: AssetReader): Promise<void> {
  const assets = new AssetCache(readAsset, objectUrls);
  const local = [...root.querySelectorAll('img[src]')].filter((image) => !isAllowedImageSrc(image.getAttribute('src') ?? ''));
  await Promise.all(
    local.map(async (image) => {
      const path = image.getAttribute('src') ?? '';
      const url = await assets.resolve(docPath, docPath, path);
      if (url) image.setAttribute('src', url);
      else image.replaceWith(imagePlaceholder(image.ownerDocument, path, image.getAttribute('alt') ?? ''));
    }),
  );
}

/** Waits until every picture has its pixels or has failed, and every font in use has loaded. */
async function settled(root: HTMLElement): Promise<void> {
  await Promise.all([...root.querySelectorAll('img')].map((image) => image.decode().catch(() => undefined)));
  // The fonts a layout needs start loading with that layout.
  root.getBoundingClientRect();
  await document.fonts.ready;
}

/**
 * Shows the exported page `pageText` of the document at `docPath` in this page, to be
 * printed from here: its style sheets and content take the place of this page's own body,
 * and its pictures are read through the host. Resolves once everything is in
 * place, so that nothing prints as a blank box or in a fallback font.
 */
export async function showPageForPrinting(pageText: string, docPath: string, readAsset: AssetReader): Promise<void> {
  const page = new DOMParser().parseFromString(pageText, 'text/html');
  // Printing lays out the whole document at once, but a lazy picture loads only as it
  // nears the view of a window that is never shown.
  for (const image of page.querySelectorAll('img[loading]')) image.removeAttribute('loading');
  await resolveLocalImages(page.body, docPath, readAsset);
  if (page.querySelector('.katex')) await loadMath();
  for (const name of ['lang', 'data-theme']) {
    const value = page.documentElement.getAttribute(name);
    if (value !== null) document.documentElement.setAttribute(name, value);
  }
  document.title = page.title;
  document.head.append(...[...page.head.querySelectorAll('style')].map((style) => document.adoptNode(style)));
  document.body.replaceChildren(...[...page.body.childNodes].map((node) => document.adoptNode(node)));
  await settled(document.body);
}
