import type { ViewMode } from '../model/document.svelte';
import { folderOf } from '../platform/paths';
import { titleOf } from './document-names';
import type { FlowContext } from './flow-context';
import { readOnlyNotice } from './read-only';

/** The PDF a print proposes: the document's name with ".pdf" for its last extension. */
export function printFileName(documentName: string): string {
  return `${documentName.replace(/\.[^.]*$/, '') || 'document'}.pdf`;
}

/** Switches the view mode, keeping the same source line at the top of the new primary pane. */
export async function setMode(flow: FlowContext, mode: ViewMode): Promise<void> {
  if (flow.ui.mode === mode) return;
  const active = flow.tabs.active;
  if (active?.tooLargeToRender) {
    flow.ui.toast(`“${active.name}” is too large to edit here. It is shown as plain text, read-only.`, 'info');
    return;
  }
  if (active?.readOnly) {
    flow.ui.toast(readOnlyNotice(active), 'info');
    return;
  }
  const line = flow.ui.primaryPane()?.topLine() ?? 0;
  flow.ui.flushEditor();
  flow.ui.setMode(mode);
  await flow.ui.afterUpdate();
  flow.ui.primaryPane()?.scrollToLine(line);
  if (mode !== 'read') flow.ui.focusEditor();
}

/**
 * Prints the active document, titled as it calls itself; a print to PDF proposes the
 * document's name beside its file.
 */
export async function printDocument(flow: FlowContext): Promise<void> {
  const doc = flow.tabs.active;
  if (!doc) return;
  flow.ui.flushEditor();
  if (flow.ui.mode === 'edit') await setMode(flow, 'read');
  // The reader may still show the text before the last keystrokes, or the tab shown before.
  await flow.ui.renderNow();
  await flow.ui.afterUpdate();
  const title = await titleOf(flow, doc);
  const path = doc.ref ? flow.platform.filePath(doc.ref) : null;
  try {
    await flow.platform.namePrintFile(printFileName(doc.name), path === null ? null : folderOf(path), flow.ui.printMarks());
  } catch (error) {
    // The dialog then proposes a file of its own: printing still works.
    console.error('The print’s file could not be named:', error);
  }
  flow.ui.print(title);
}

export function changeTextSize(flow: FlowContext, step: 1 | -1): void {
  flow.settings.update({ fontSize: flow.settings.value.fontSize + step });
}
