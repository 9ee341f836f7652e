import { PLAIN_TEXT_OUTLINE_NOTE } from '../viewers/outline-note';
import { NO_ANALYSIS, type DocumentKind } from './kind';
import TextView from './TextView.svelte';

/** A text shown as it is, such as a log: nothing to analyse, no sections. */
export const textKind: DocumentKind = {
  kind: 'log',
  icon: 'list',
  parts: { View: TextView, outlineNote: () => PLAIN_TEXT_OUTLINE_NOTE },
  renders: () => false,
  analysis: () => NO_ANALYSIS,
};
