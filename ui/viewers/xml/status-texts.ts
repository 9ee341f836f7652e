import { counted } from '../status-words';
import type { XmlSummary } from './summary';

/** "12 elements · 3 attributes · depth 4". */
export function xmlCountsText(summary: XmlSummary, locale?: string): string {
  return [counted(summary.elements, 'element', locale), counted(summary.attributes, 'attribute', locale), `depth ${summary.depth.toLocaleString(locale)}`].join(' · ');
}
