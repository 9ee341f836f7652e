import { extensionOf } from '../platform/file-types';
import { PLAIN_TEXT_OUTLINE_NOTE } from '../viewers/outline-note';
import type { DocumentKind } from './kind';
import MarkdownStatus from './MarkdownStatus.svelte';
import MarkdownView from './MarkdownView.svelte';

/**
 * Markdown, rendered by the render scheduler. Its empty outline advises on headings, unless the
 * text is shown or named as plain text, where heading marks mean nothing.
 */
export const markdownKind: DocumentKind = {
  kind: 'markdown',
  icon: 'markdown',
  parts: {
    View: MarkdownView,
    Status: MarkdownStatus,
    outlineNote: (_summary, doc) => (doc.tooLargeToRender || extensionOf(doc.name) === 'txt' ? PLAIN_TEXT_OUTLINE_NOTE : 'headings'),
  },
  renders: (doc) => !doc.tooLargeToRender,
  analysis(doc, { rendered }) {
    const shown = rendered.resultDoc === doc;
    return {
      outline: shown ? rendered.result.outline : [],
      stats: shown ? rendered.result.stats : null,
      summary: null,
      pending: !shown && !doc.tooLargeToRender,
    };
  },
};
