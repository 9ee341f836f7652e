import type { FileKind } from '../platform/file-types';
import type { DocumentKind, KindIcon, KindParts } from './kind';

/**
 * A kind shown as a tree, whose parse machinery publishes each parse's outline and summary into
 * the structure slot. Its parts load the first time a document of the kind is active.
 */
function structuredKind(kind: FileKind, icon: KindIcon, parts: () => Promise<KindParts>): DocumentKind {
  return {
    kind,
    icon,
    parts,
    renders: () => false,
    analysis(doc, { structure }) {
      const published = structure.doc === doc;
      return {
        outline: published ? structure.outline : [],
        stats: null,
        summary: published ? structure.summary : null,
        pending: !published,
      };
    },
  };
}

export const jsonKind = structuredKind('json', 'braces', () => import('../viewers/json/parts'));
export const xmlKind = structuredKind('xml', 'code', () => import('../viewers/xml/parts'));
