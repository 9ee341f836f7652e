import type { FileKind } from '../platform/file-types';
import type { DocumentKind } from './kind';
import { markdownKind } from './markdown';
import { jsonKind, xmlKind } from './structured';
import { textKind } from './text';

/** Every kind of document, by the kind its file name gives. */
export const DOCUMENT_KINDS: Readonly<Record<FileKind, DocumentKind>> = Object.freeze({
  markdown: markdownKind,
  json: jsonKind,
  xml: xmlKind,
  log: textKind,
});

export function documentKind(kind: FileKind): DocumentKind {
  return DOCUMENT_KINDS[kind];
}
