import type { FileRef } from '../platform/types';
import { SHOW_IN_FOLDER_LABEL } from './file-location';
import type { FlowContext } from './flow-context';
import { reportError } from './report-error';

/** Long enough to reach for one of the toast's buttons. */
const EXPORTED_TOAST_MS = 8000;

/** The exported file's suggested name: the document's name with ".html" for its last extension. */
export function exportFileName(documentName: string): string {
  return `${documentName.replace(/\.[^.]*$/, '') || 'document'}.html`;
}

/** Writes the active Markdown document as one web page wherever the user chooses. */
export async function exportDocument(flow: FlowContext): Promise<void> {
  const doc = flow.tabs.active;
  if (!doc || doc.kind !== 'markdown' || !flow.exportPage) return;
  flow.ui.flushEditor();
  const fileName = exportFileName(doc.name);
  try {
    const page = await flow.exportPage(doc.name, doc.text, flow.settings.value);
    const open = flow.tabs.documents.flatMap((each) => (each.ref ? [each.ref] : []));
    const written = await flow.platform.exportFile(fileName, new TextEncoder().encode(page), 'text/html', open);
    if (!written) return;
    flow.ui.toast(`Exported “${fileName}”.`, 'success', EXPORTED_TOAST_MS, exportedActions(flow, written));
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t export the document.');
  }
}

/** What the user may do next with the page just written: see it in the browser, or where it lies. */
function exportedActions(flow: FlowContext, page: FileRef) {
  const open = async () => {
    try {
      await flow.platform.openExported(page);
    } catch (error) {
      reportError(flow.ui, error, 'Couldn’t open the page.');
    }
  };
  const show = async () => {
    try {
      await flow.platform.revealInFolder(page);
    } catch (error) {
      reportError(flow.ui, error, 'Couldn’t show the file in its folder.');
    }
  };
  const actions = [{ label: 'Open', run: () => void open() }];
  if (flow.platform.canRevealInFolder) actions.push({ label: SHOW_IN_FOLDER_LABEL, run: () => void show() });
  return actions;
}
