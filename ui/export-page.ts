// The page the host loads, never shown, to export a document from the command line: the
// same converter, highlighter, diagrams and styles as an export from the window.
import { hostInvoke } from './platform/host-commands';
import { shellBridge } from './platform/bridge';
import { exportDocumentPage } from './render/export/export-document';
import { printMarks } from './render/export/print-marks';
import { showPageForPrinting } from './render/export/print-page';
import { DEFAULT_SETTINGS } from './settings/settings-record';
import { decodeText } from './text/decode';

declare global {
  interface Window {
    /** The exported page of a file's bytes, given in base64, named `name`. */
    nivraExportPage?: (name: string, base64: string) => Promise<string>;
    /**
     * Shows the document at `path`, its bytes given in base64, in this page, ready to be
     * printed; answers the places the printed PDF links, as JSON.
     */
    nivraPrintPage?: (name: string, base64: string, path: string) => Promise<string>;
  }
}

function textOf(base64: string): string {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return decodeText(bytes).text;
}

window.nivraExportPage = (name, base64) => exportDocumentPage(name, textOf(base64), { ...DEFAULT_SETTINGS });

window.nivraPrintPage = async (name, base64, path) => {
  const bridge = shellBridge();
  if (!bridge) throw new Error('The host’s bridge is missing, so the pictures beside the document cannot be read.');
  const invoke = hostInvoke(bridge);
  const page = await exportDocumentPage(name, textOf(base64), { ...DEFAULT_SETTINGS }, true);
  await showPageForPrinting(page, path, (docPath, relative) => invoke('read_asset', { docPath, relative }));
  return JSON.stringify(printMarks(document.body));
};
window.dispatchEvent(new Event('nivra-export-ready'));
