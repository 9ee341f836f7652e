/**
 * A loader that runs `load` on first need. Concurrent callers share one load; a failed
 * load is forgotten so that the next need tries again.
 */
export function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let loading: Promise<T> | null = null;
  return () => {
    loading ??= load().catch((error: unknown) => {
      loading = null;
      throw error;
    });
    return loading;
  };
}

/** The editor code, kept out of the page until an editor or a viewer's text view is shown. */
export const loadEditor = loadOnce(() => import('./source-editor'));

/** Vim's keys, kept out of the editor's code until the setting asks for them. */
export const loadVimKeys = loadOnce(() => import('./vim-keys'));
