export type FindKeyAction = 'open' | 'next' | 'previous' | null;

/** Whether typing goes into the element: a field or editable content. */
function takesText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])') !== null;
}

/**
 * What a key that reached the window asks of the reader's find. Keys typed into another
 * field stay there (the editor's own find takes Ctrl+F and F3 before they get here).
 */
export function findKey(event: KeyboardEvent, open: boolean, inBar: boolean): FindKeyAction {
  if (event.altKey || event.metaKey) return null;
  if (!inBar && takesText(event.target)) return null;
  const key = event.key.toLowerCase();
  if (event.ctrlKey && !event.shiftKey && (key === 'f' || event.code === 'KeyF')) return 'open';
  if (!open) return null;
  if ((event.key === 'F3' && !event.ctrlKey) || (event.ctrlKey && (key === 'g' || event.code === 'KeyG'))) {
    return event.shiftKey ? 'previous' : 'next';
  }
  return null;
}
