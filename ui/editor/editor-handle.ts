import type { EditorSession } from './editor-session';
import type { ScrollOptions } from './line-scroll';

export type { ScrollOptions };

/**
 * What the rest of the UI may do with the editor pane. Every operation is harmless while
 * the editor is loading, failed to load or already gone.
 */
export interface EditorHandle {
  /** First visible source line, zero-based and fractional; 0 without an editor. */
  topLine(): number;
  scrollToLine(line: number, options?: ScrollOptions): void;
  /** Writes typing that is still waiting into its document; call before reading `text`. */
  flush(): void;
  focus(): void;
  /** Replaces the whole text as one undoable edit that reaches the document like typing. */
  replaceAll(text: string): void;
  /** Selects anchor `from` to head `to` (default `from`), scrolls there and takes focus. */
  select(from: number, to?: number): void;
  /** Opens the editor's search; answers false while there is no editor to search. */
  openSearch(): boolean;
}

/**
 * A handle onto whatever session is current when an operation is called. Focus asked for
 * while there is no session is passed to `focusLater`, since the keys typed next are meant
 * for the editor that is about to be there.
 */
export function createEditorHandle(current: () => EditorSession | null, focusLater?: () => void): EditorHandle {
  return {
    topLine: () => current()?.editor.topLine() ?? 0,
    scrollToLine: (line, options) => current()?.editor.scrollToLine(line, options),
    flush: () => current()?.flush(),
    focus: () => {
      const session = current();
      if (session) session.editor.focus();
      else focusLater?.();
    },
    replaceAll: (text) => current()?.editor.replaceAll(text),
    select: (from, to) => current()?.editor.select(from, to),
    openSearch: () => {
      const session = current();
      session?.editor.openSearch();
      return session !== null;
    },
  };
}
