/** A file's line-ending style, also the style a save writes. */
export type LineEnding = 'lf' | 'crlf' | 'cr';

/** Replaces every CR LF pair and every remaining lone CR by one LF, in one left-to-right pass. */
export function normalizeLineEndings(text: string): string {
  // Most files have no CR at all; a native search proves it far faster than a regex pass.
  return text.indexOf('\r') < 0 ? text : text.replace(/\r\n?/g, '\n');
}

/**
 * Finds the dominant style of text that still has its original breaks. Ties favour LF,
 * then CR LF, so a file is never written in a style it barely uses.
 */
export function detectLineEndings(text: string): { eol: LineEnding; mixedEol: boolean } {
  if (text.indexOf('\r') < 0) return { eol: 'lf', mixedEol: false };
  let pairs = 0;
  let lfs = 0;
  let crs = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === 13) {
      if (text.charCodeAt(i + 1) === 10) {
        pairs++;
        i++;
      } else {
        crs++;
      }
    } else if (code === 10) {
      lfs++;
    }
  }
  const styles = (pairs > 0 ? 1 : 0) + (lfs > 0 ? 1 : 0) + (crs > 0 ? 1 : 0);
  let eol: LineEnding = 'lf';
  if (pairs > lfs && pairs >= crs) eol = 'crlf';
  else if (crs > lfs && crs > pairs) eol = 'cr';
  return { eol, mixedEol: styles >= 2 };
}

/** Normalizes the text and writes every break in the given style. */
export function applyLineEnding(text: string, eol: LineEnding): string {
  const normalized = normalizeLineEndings(text);
  if (eol === 'crlf') return normalized.replace(/\n/g, '\r\n');
  if (eol === 'cr') return normalized.replace(/\n/g, '\r');
  return normalized;
}
