import { counted } from '../status-words';
import type { JsonSummary } from './summary';

export { sizeText } from '../status-words';

/** "3 objects · 1 array · 12 keys · depth 4". */
export function countsText(summary: JsonSummary, locale?: string): string {
  return [
    counted(summary.objects, 'object', locale),
    counted(summary.arrays, 'array', locale),
    counted(summary.keys, 'key', locale),
    `depth ${summary.depth.toLocaleString(locale)}`,
  ].join(' · ');
}

export function duplicatesText(n: number): string {
  return `${n} duplicate key${n === 1 ? '' : 's'}`;
}

/** The duplicate banner's opening words. */
export function duplicateBannerText(n: number): string {
  return n === 1 ? 'A key appears twice' : `${n} keys appear more than once`;
}

/** "Show", or "Show (i of n)" naming the next duplicate to be shown. */
export function showDuplicateLabel(next: number, total: number): string {
  return total > 1 ? `Show (${next + 1} of ${total})` : 'Show';
}

/** The row's count after the bracket: "3 keys", "1 item". */
export function memberCountText(isObject: boolean, n: number): string {
  const word = isObject ? 'key' : 'item';
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}
