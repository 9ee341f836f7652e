/** A file's line-ending style, also the style a save writes. */
export type LineEnding = 'lf' | 'crlf' | 'cr';

/** Replaces every CR LF pair and every remaining lone CR by one LF, in one left-to-right pass. */
export function normalizeLineEndings(text: string): string {
  // Most files have no CR at all; a native search proves it far faster than a regex pass.
  return text.indexOf('\r') < 0 ? text : text.replace(/\r\n?/g, '\n');
}

/** How many breaks of each kind a text holds. */
export interface LineEndingCounts {
  pairs: number;
  lfs: number;
  crs: number;
}

/** Adds the breaks of `text` to `counts`; a text cut between a CR and its LF counts both as lone. */
export function countLineEndings(text: string, counts: LineEndingCounts): void {
  if (text.indexOf('\r') < 0) {
    for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) counts.lfs++;
    return;
  }
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === 13) {
      if (text.charCodeAt(i + 1) === 10) {
        counts.pairs++;
        i++;
      } else {
        counts.crs++;
      }
    } else if (code === 10) {
      counts.lfs++;
    }
  }
}

/** The dominant style of the counted breaks. Ties favour LF, then CR LF, so a file is never written in a style it barely uses. */
export function lineEndingStyle({ pairs, lfs, crs }: LineEndingCounts): { eol: LineEnding; mixedEol: boolean } {
  const styles = (pairs > 0 ? 1 : 0) + (lfs > 0 ? 1 : 0) + (crs > 0 ? 1 : 0);
  let eol: LineEnding = 'lf';
  if (pairs > lfs && pairs >= crs) eol = 'crlf';
  else if (crs > lfs && crs > pairs) eol = 'cr';
  return { eol, mixedEol: styles >= 2 };
}

/** Finds the dominant style of text that still has its original breaks. */
export function detectLineEndings(text: string): { eol: LineEnding; mixedEol: boolean } {
  if (text.indexOf('\r') < 0) return { eol: 'lf', mixedEol: false };
  const counts = { pairs: 0, lfs: 0, crs: 0 };
  countLineEndings(text, counts);
  return lineEndingStyle(counts);
}

/** Normalizes the text and writes every break in the given style. */
export function applyLineEnding(text: string, eol: LineEnding): string {
  const normalized = normalizeLineEndings(text);
  if (eol === 'crlf') return normalized.replace(/\n/g, '\r\n');
  if (eol === 'cr') return normalized.replace(/\n/g, '\r');
  return normalized;
}
