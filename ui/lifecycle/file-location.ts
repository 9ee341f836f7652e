import type { Document } from '../model/document.svelte';
import type { FlowContext } from './flow-context';
import { reportError } from './report-error';

/** Puts the document's full path on the clipboard; a document without one is left alone. */
export async function copyFilePath(flow: FlowContext, doc: Document): Promise<void> {
  const path = doc.ref?.native;
  if (!path) return;
  try {
    await flow.ui.writeClipboard(path);
  } catch (error) {
    console.error(error);
    flow.ui.toast('Couldn’t copy to the clipboard.', 'error');
    return;
  }
  flow.ui.toast('File path copied.', 'success', 2000);
}

/** What this system calls showing a file in its folder. */
export const SHOW_IN_FOLDER_LABEL = 'Show in file manager';

/** Opens the system file manager with the document's file selected. */
export async function showInFolder(flow: FlowContext, doc: Document): Promise<void> {
  if (!doc.ref) return;
  try {
    await flow.platform.revealInFolder(doc.ref);
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t show the file in its folder.');
  }
}
