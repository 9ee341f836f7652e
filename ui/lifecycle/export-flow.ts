import type { FlowContext } from './flow-context';
import { reportError } from './report-error';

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
    if (!(await flow.platform.exportFile(fileName, new TextEncoder().encode(page), 'text/html', open))) return;
    flow.ui.toast(`Exported “${fileName}”.`, 'success', 2500);
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t export the document.');
  }
}
