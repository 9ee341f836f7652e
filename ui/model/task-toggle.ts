// Blockquote markers, indentation, a bullet or an ordered marker of at most nine digits,
// at least one blank, then the bracketed state character.
const TASK_ITEM = /^((?:[ \t]*>)*[ \t]*(?:[-+*]|[0-9]{1,9}[.)])[ \t]+\[)([ xX])\]/;

/** Where a task item's state character sits in a text, and what ticking or unticking writes there. */
export interface TaskToggle {
  offset: number;
  next: 'x' | ' ';
}

/** Finds the task item on a zero-based line; null when the line does not exist or holds none. */
export function findTaskToggle(text: string, line: number): TaskToggle | null {
  if (!Number.isInteger(line) || line < 0) return null;
  let start = 0;
  for (let i = 0; i < line; i++) {
    const end = text.indexOf('\n', start);
    if (end < 0) return null;
    start = end + 1;
  }
  const end = text.indexOf('\n', start);
  const match = TASK_ITEM.exec(text.slice(start, end < 0 ? text.length : end));
  if (!match) return null;
  return { offset: start + match[1].length, next: match[2] === ' ' ? 'x' : ' ' };
}
