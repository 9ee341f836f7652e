import type { OutlineEntry } from '../render/render-result';

/** Reading speed behind the status bar's reading time, in words per minute. */
export const WORDS_PER_MINUTE = 230;

/** "{count} word" or "{count} words", with the locale's digit grouping. */
export function wordCountText(words: number): string {
  return `${words.toLocaleString()} ${words === 1 ? 'word' : 'words'}`;
}

/** Reading time in whole minutes, at least one. */
export function readingMinutes(words: number): number {
  return Math.max(1, Math.round(words / WORDS_PER_MINUTE));
}

/** The section at the top of the reading view: the last entry starting at or above the line, the first of a line winning. */
export function currentSection(outline: readonly OutlineEntry[], topLine: number): OutlineEntry | null {
  let found: OutlineEntry | null = null;
  for (const entry of outline) {
    if (entry.line > topLine + 0.001) break;
    if (!found || entry.line > found.line) found = entry;
  }
  return found;
}

/** How long ago a recent file was opened, as the start screen lists it. */
export function ageText(elapsedMs: number, openedAt: number): string {
  if (elapsedMs < 60_000) return 'just now';
  if (elapsedMs < 3_600_000) return `${Math.round(elapsedMs / 60_000)} min ago`;
  if (elapsedMs < 86_400_000) return `${Math.round(elapsedMs / 3_600_000)} h ago`;
  if (elapsedMs < 7 * 86_400_000) return `${Math.round(elapsedMs / 86_400_000)} d ago`;
  return new Date(openedAt).toLocaleDateString(undefined, { dateStyle: 'short' });
}

/** The remote-content banner's one paragraph for the number of items held back. */
export function remoteBannerText(count: number): string {
  return count === 1
    ? 'An image from the internet is hidden. Loading it lets that website know you opened this document.'
    : `${count} images from the internet are hidden. Loading them lets those websites know you opened this document.`;
}
