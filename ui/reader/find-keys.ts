export type FindKeyAction = 'next' | 'previous' | null;

/** Whether typing goes into the element: a field or editable content. */
function takesText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])') !== null;
}

/**
 * What a key that reached the window asks of the open find bar. Keys typed into another
 * field stay there (the editor's own find takes F3 before they get here). Ctrl+F is the
 * find command's, which opens the bar.
 */
export function findKey(event: KeyboardEvent, open: boolean, inBar: boolean): FindKeyAction {
  if (event.altKey || event.metaKey) return null;
  if (!inBar && takesText(event.target)) return null;
  if (!open) return null;
  const key = event.key.toLowerCase();
  if ((event.key === 'F3' && !event.ctrlKey) || (event.ctrlKey && (key === 'g' || event.code === 'KeyG'))) {
    return event.shiftKey ? 'previous' : 'next';
  }
  return null;
}
