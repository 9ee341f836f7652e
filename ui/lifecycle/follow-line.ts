/** How many lines from the top of the view make up the text that is looked for. */
const NEEDLE_LINES = 3;

/**
 * Where a (fractional, zero-based) line of `before` stands in `after`: at the same few lines
 * of text, the occurrence nearest to where they were or to where the change in length puts
 * them. Text that is gone keeps the line number.
 */
export function followLine(before: string, after: string, line: number): number {
  const oldLines = before.split('\n');
  const newLines = after.split('\n');
  const whole = Math.min(Math.max(0, Math.floor(line)), oldLines.length - 1);
  const fraction = line - Math.floor(line);
  const needle = oldLines.slice(whole, whole + NEEDLE_LINES);
  const shifted = whole + newLines.length - oldLines.length;
  let best = -1;
  let bestDistance = Infinity;
  for (let at = 0; at + needle.length <= newLines.length; at += 1) {
    if (newLines[at] !== needle[0]) continue;
    let same = true;
    for (let k = 1; k < needle.length && same; k += 1) same = newLines[at + k] === needle[k];
    if (!same) continue;
    const distance = Math.min(Math.abs(at - whole), Math.abs(at - shifted));
    if (distance < bestDistance) {
      best = at;
      bestDistance = distance;
    }
  }
  if (best < 0) return Math.min(line, Math.max(0, newLines.length - 1));
  return best + fraction;
}
