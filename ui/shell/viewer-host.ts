import type { ViewerHost } from '../viewers/viewer-host';
import type { UiState } from './ui-state.svelte';

/** The shell as a structured view sees it: the mode, the pane slots, the position and notifications. */
export function shellViewerHost(ui: UiState): ViewerHost {
  return {
    get mode() {
      return ui.mode;
    },
    get editor() {
      return ui.editor;
    },
    get reader() {
      return ui.reader;
    },
    set reader(pane) {
      ui.reader = pane;
    },
    get topLine() {
      return ui.position.topLine;
    },
    set topLine(line) {
      ui.position.moved(line);
    },
    movedInTree: (line, within) => ui.position.moved(line, undefined, { within }),
    toast: (message, tone, duration) => ui.notices.toast(message, tone, duration),
  };
}
