import type { ReaderScreen } from '../reader/reader-screen';
import type { UiState } from './ui-state.svelte';

/** The shell as the reader sees it: its pane slot, its position and media counts, notifications. */
export function shellReaderScreen(ui: UiState): ReaderScreen {
  return {
    attachReader: (pane) => {
      ui.reader = pane;
    },
    detachReader: (pane) => {
      if (ui.reader === pane) ui.reader = null;
    },
    primaryPane: () => ui.primaryPane(),
    flushEditor: () => ui.editor?.flush(),
    placing: (busy) => ui.placement.set(busy),
    readerMoved: (line, progress, sectionLine) => {
      ui.position.moved(line, progress, sectionLine === undefined ? undefined : { line: sectionLine });
    },
    jumping: () => ui.history.jumped(),
    imagesUnresolved: (count) => ui.media.imagesUnresolved(count),
    get remoteAllowed() {
      return ui.media.allowed;
    },
    remoteBlocked: (count, doc) => ui.media.remoteBlocked(count, doc),
    toast: (message, tone, durationMs) => ui.notices.toast(message, tone, durationMs),
  };
}
