/**
 * What stands where a picture beside the document could not be read: a dashed box naming
 * it by its alternative text, or by its path when it has none. The path stays on it, so a
 * later render can try the picture again.
 */
export function imagePlaceholder(owner: Document, path: string, alt: string): HTMLSpanElement {
  const placeholder = owner.createElement('span');
  placeholder.className = 'img-placeholder';
  placeholder.dataset.relSrc = path;
  placeholder.dataset.alt = alt;
  placeholder.title = path;
  placeholder.textContent = `Image: ${alt || path}`;
  return placeholder;
}
