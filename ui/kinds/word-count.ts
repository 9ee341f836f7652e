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
