/** What the window's own events ask of the application. */
export interface WindowEventHandlers {
  /** The window came back: files may have changed on disk meanwhile. */
  checkExternalChanges(): void;
  /** The window lost focus or the page was hidden: the user may be about to lose it. */
  writeDrafts(): void;
  /** The page is going away: typing still waiting for a pause must reach its document. */
  flushEditor(): void;
  key(event: KeyboardEvent): void;
}

/** Follows the window's focus, visibility, unload and key events until the returned function is called. */
export function watchWindowEvents(target: Window, page: Document, handlers: WindowEventHandlers): () => void {
  const check = () => handlers.checkExternalChanges();
  const keepDrafts = () => handlers.writeDrafts();
  const visibility = () => {
    if (page.visibilityState === 'visible') check();
    else keepDrafts();
  };
  const unload = () => handlers.flushEditor();
  const keydown = (event: KeyboardEvent) => handlers.key(event);
  target.addEventListener('focus', check);
  target.addEventListener('blur', keepDrafts);
  page.addEventListener('visibilitychange', visibility);
  target.addEventListener('beforeunload', unload);
  target.addEventListener('keydown', keydown);
  return () => {
    target.removeEventListener('focus', check);
    target.removeEventListener('blur', keepDrafts);
    page.removeEventListener('visibilitychange', visibility);
    target.removeEventListener('beforeunload', unload);
    target.removeEventListener('keydown', keydown);
  };
}
