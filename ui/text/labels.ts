import type { LineEnding } from './line-endings';

const ENCODING_LABELS: Record<string, string> = {
  'windows-1252': 'Windows-1252',
  'utf-16le': 'UTF-16 LE',
  'utf-16be': 'UTF-16 BE',
};

/** The short name of a document's encoding for the status bar and the banners. */
export function encodingLabel(doc: { encoding: string; bom: boolean }): string {
  if (doc.encoding === 'utf-8') return doc.bom ? 'UTF-8 with BOM' : 'UTF-8';
  return ENCODING_LABELS[doc.encoding] ?? doc.encoding.toUpperCase();
}

export function lineEndingLabel(eol: LineEnding | string): string {
  if (eol === 'crlf') return 'CRLF';
  if (eol === 'cr') return 'CR';
  return 'LF';
}
