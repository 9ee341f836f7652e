// The page the host loads, never shown, to export a document from the command line: the
// same converter, highlighter, diagrams and styles as an export from the window.
import { exportDocumentPage } from './render/export/export-document';
import { DEFAULT_SETTINGS } from './settings/settings-record';
import { decodeText } from './text/decode';

declare global {
  interface Window {
    /** The exported page of a file's bytes, given in base64, named `name`; `printing` when it is to be printed here. */
    nivraExportPage?: (name: string, base64: string, printing: boolean) => Promise<string>;
  }
}

function bytesOf(base64: string): Uint8Array {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

window.nivraExportPage = (name, base64, printing) =>
  exportDocumentPage(name, decodeText(bytesOf(base64)).text, { ...DEFAULT_SETTINGS }, printing);
window.dispatchEvent(new Event('nivra-export-ready'));
