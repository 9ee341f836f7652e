/**
 * Turns the reader's markup under root into what an exported page shows: no copy buttons,
 * task boxes frozen as they are, pictures at their written addresses, and none of the
 * application's own markers. Remote media get their addresses back when `remoteAddresses`
 * is set; otherwise each becomes a link to its address, so showing the page fetches
 * nothing from the internet.
 *
 * Giving an element a remote source starts a fetch in a live document, so root must belong
 * to an inert one.
 */
export function prepareExportContent(root: Element, remoteAddresses: boolean): void {
  for (const button of root.querySelectorAll('.code-copy')) button.remove();

  for (const box of root.querySelectorAll<HTMLInputElement>('input.task-checkbox')) {
    const ticked = box.checked || box.hasAttribute('checked');
    box.setAttribute('disabled', '');
    if (ticked) box.setAttribute('checked', '');
  }

  for (const image of root.querySelectorAll('img[data-rel-src]')) {
    image.setAttribute('src', image.getAttribute('data-rel-src') ?? '');
    image.removeAttribute('data-rel-src');
  }

  if (remoteAddresses) restoreRemoteSources(root);
  else linkRemoteMedia(root);

  const markers = ['data-line', 'data-hl', 'data-task-line'];
  for (const element of root.querySelectorAll(markers.map((marker) => `[${marker}]`).join(', '))) {
    for (const marker of markers) element.removeAttribute(marker);
  }
}

function restoreRemoteSources(root: Element): void {
  for (const [marker, attribute] of [
    ['data-remote-src', 'src'],
    ['data-remote-poster', 'poster'],
  ] as const) {
    for (const element of root.querySelectorAll(`[${marker}]`)) {
      element.setAttribute(attribute, element.getAttribute(marker) ?? '');
      element.removeAttribute(marker);
    }
  }
}

// Inside a link another link would not be valid markup, so there the address is the title.
function linkTo(near: Element, address: string, label: string): Element {
  const insideLink = near.parentElement?.closest('a') != null;
  const link = near.ownerDocument.createElement(insideLink ? 'span' : 'a');
  if (insideLink) {
    link.setAttribute('title', address);
  } else {
    link.setAttribute('href', address);
    link.setAttribute('target', '_blank');
    link.setAttribute('rel', 'noopener noreferrer');
  }
  link.textContent = label;
  return link;
}

function linkRemoteMedia(root: Element): void {
  // A video or audio element lists its remote sources on itself and its <source> children.
  for (const media of root.querySelectorAll('video, audio')) {
    const addresses = [media, ...media.querySelectorAll('source')].map((element) => element.getAttribute('data-remote-src')).filter((address) => address !== null);
    if (addresses.length === 0) continue;
    addresses.forEach((address, index) => {
      if (index > 0) media.before(' ');
      media.before(linkTo(media, address, address));
    });
    media.remove();
  }
  for (const element of root.querySelectorAll('[data-remote-src]')) {
    const address = element.getAttribute('data-remote-src') ?? '';
    if (element.localName === 'source' || element.localName === 'track') element.remove();
    else element.replaceWith(linkTo(element, address, element.getAttribute('alt') || address));
  }
  for (const element of root.querySelectorAll('[data-remote-poster]')) element.removeAttribute('data-remote-poster');
}
