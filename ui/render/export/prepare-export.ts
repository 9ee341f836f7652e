/**
 * Turns the reader's markup under root into what an exported page shows: no copy buttons,
 * task boxes frozen as they are, pictures at their written or remote addresses, and none
 * of the application's own markers.
 */
export function prepareExportContent(root: Element): void {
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

  for (const [marker, attribute] of [
    ['data-remote-src', 'src'],
    ['data-remote-poster', 'poster'],
  ] as const) {
    for (const element of root.querySelectorAll(`[${marker}]`)) {
      element.setAttribute(attribute, element.getAttribute(marker) ?? '');
      element.removeAttribute(marker);
    }
  }

  const markers = ['data-line', 'data-hl', 'data-task-line'];
  for (const element of root.querySelectorAll(markers.map((marker) => `[${marker}]`).join(', '))) {
    for (const marker of markers) element.removeAttribute(marker);
  }
}
