const WORD_BREAKS = new Set(['-', '_', '/', '.', ':', '(', '[']);

function isWordStart(text: string, position: number): boolean {
  if (position === 0) return true;
  const before = text[position - 1];
  return WORD_BREAKS.has(before) || /\s/.test(before);
}

/**
 * How well `text` matches `query`, higher is better, or null when it does not match.
 * A substring always outranks a scattered match, whose letters must run on or each begin
 * a word, so "eh" finds "Export as HTML" but "ep" does not. An empty query scores 0.
 */
export function fuzzyScore(query: string, text: string): number | null {
  const needle = query.trim().toLowerCase();
  if (needle === '') return 0;
  const haystack = text.toLowerCase();
  const at = haystack.indexOf(needle);
  if (at >= 0) {
    return 1000 - at - 0.1 * (haystack.length - needle.length) + (isWordStart(haystack, at) ? 50 : 0);
  }
  let score = 0;
  let previous = -1;
  for (const char of needle) {
    if (char === ' ') continue;
    if (previous >= 0 && haystack[previous + 1] === char) {
      previous += 1;
      score += 5;
      continue;
    }
    let found = -1;
    for (let position = haystack.indexOf(char, previous + 1); position >= 0; position = haystack.indexOf(char, position + 1)) {
      if (isWordStart(haystack, position)) {
        found = position;
        break;
      }
    }
    if (found < 0) return null;
    previous = found;
    score += 3;
  }
  return score - 0.01 * haystack.length;
}
