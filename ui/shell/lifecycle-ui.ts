import { tick } from 'svelte';
import type { LifecycleUi } from '../lifecycle/lifecycle-ui';
import { printMarks } from '../render/export/print-marks';
import type { RenderScheduler } from '../render/render-scheduler.svelte';
import type { RecentFiles } from './recent-files.svelte';
import type { UiState } from './ui-state.svelte';

/** The shell as the document flows see it: notifications, questions, panes and the mode. */
export function shellLifecycleUi(ui: UiState, recent: RecentFiles, updateWindowTitle: () => void, scheduler: Pick<RenderScheduler, 'renderNow'>): LifecycleUi {
  return {
    toast: (message, tone, durationMs, actions) => ui.notices.toast(message, tone, durationMs, actions),
    ask: (request) => ui.questions.ask(request),
    get dialogOpen() {
      return ui.questions.shown !== null;
    },
    get mode() {
      return ui.mode;
    },
    setMode: (mode) => {
      ui.mode = mode;
    },
    closeOverlays: () => ui.overlays.closeAll(),
    documentActivated: () => {
      ui.media.reset();
      ui.overlays.closeDrawer();
    },
    updateWindowTitle,
    primaryPane: () => ui.primaryPane(),
    flushEditor: () => ui.editor?.flush(),
    focusEditor: () => ui.editor?.focus(),
    renderNow: async () => {
      // Updating the UI hands the document's current text to the scheduler, and then its
      // published render to the reader.
      await tick();
      await scheduler.renderNow();
      await tick();
      await ui.placement.done();
    },
    afterUpdate: async () => {
      await tick();
      await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
    },
    printMarks: () => {
      ui.reader?.placeAll?.();
      const article = document.querySelector('.reader-scroll .markdown-body');
      return article ? printMarks(article) : [];
    },
    print: (title) => {
      // The reader holds only the blocks near the view; a printout needs every one.
      ui.reader?.placeAll?.();
      // The page's title is the printed document's: a PDF keeps it as its own.
      const windowTitle = document.title;
      document.title = title;
      try {
        window.print();
      } finally {
        document.title = windowTitle;
      }
    },
    refreshRecent: () => void recent.refresh(),
    writeClipboard: (text) => navigator.clipboard.writeText(text),
  };
}
