const MIN_EDITOR_SIZE = 13;

/** Monospace reads larger than the reading font, so the editor runs 2.5 px smaller, never below 13 px. */
export function editorFontSize(readingSize: number): number {
  return Math.max(MIN_EDITOR_SIZE, readingSize - 2.5);
}
