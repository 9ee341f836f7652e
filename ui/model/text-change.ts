/** Exactly `from`..`to` of the previous text (UTF-16 offsets) became `insert`. */
export interface TextEdit {
  from: number;
  to: number;
  insert: string;
}

/** How the latest outside replacement changed a document's text, for the views that show it. */
export type TextChange =
  /** The whole text may differ; views keep their scroll position only when asked to. */
  | { kind: 'reset'; preserveScroll: boolean }
  /** These ranges of the previous text, in order and apart, were replaced; the rest is the same. */
  | { kind: 'patch'; edits: readonly TextEdit[] };

/**
 * Past this many lines removed and added, the lines are not matched up and everything from the
 * first difference to the last is one edit: matching costs time in proportion to it.
 */
const MATCHED_EDIT_LINES = 400;

/** The one replaced range that turns `before` into `after`: everything outside it is the same in both. */
function changedRange(before: string, after: string): TextEdit {
  const shorter = Math.min(before.length, after.length);
  let head = 0;
  while (head < shorter && before.charCodeAt(head) === after.charCodeAt(head)) head += 1;
  let tail = 0;
  while (tail < shorter - head && before.charCodeAt(before.length - 1 - tail) === after.charCodeAt(after.length - 1 - tail)) {
    tail += 1;
  }
  return { from: head, to: before.length - tail, insert: after.slice(head, after.length - tail) };
}

/** The text's lines, each with its line break. */
function linesOf(text: string): string[] {
  const lines: string[] = [];
  let start = 0;
  for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
    lines.push(text.slice(start, end + 1));
    start = end + 1;
  }
  if (start < text.length) lines.push(text.slice(start));
  return lines;
}

/** A line removed from `a` at `at`, or one of `b`'s added at `at` (line numbers in both). */
interface LineStep {
  removed: boolean;
  a: number;
  b: number;
}

/**
 * The shortest way from lines `a` to lines `b` by removing and adding lines (Myers' greedy
 * diff), in order; null when it takes more than `limit` steps.
 */
function lineSteps(a: readonly number[], b: readonly number[], limit: number): LineStep[] | null {
  const n = a.length;
  const m = b.length;
  const max = Math.min(n + m, limit);
  const offset = max + 1;
  const v = new Int32Array(2 * max + 3);
  const trace: Int32Array[] = [];
  for (let d = 0; d <= max; d++) {
    trace.push(v.slice());
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[offset + k - 1] < v[offset + k + 1]) ? v[offset + k + 1] : v[offset + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[x] === b[y]) {
        x += 1;
        y += 1;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) return walkBack(trace, offset, n, m);
    }
  }
  return null;
}

function walkBack(trace: readonly Int32Array[], offset: number, n: number, m: number): LineStep[] {
  const steps: LineStep[] = [];
  let x = n;
  let y = m;
  for (let d = trace.length - 1; d > 0; d--) {
    const v = trace[d];
    const k = x - y;
    const added = k === -d || (k !== d && v[offset + k - 1] < v[offset + k + 1]);
    const fromX = v[offset + (added ? k + 1 : k - 1)];
    const fromY = fromX - (added ? k + 1 : k - 1);
    steps.push(added ? { removed: false, a: fromX, b: fromY } : { removed: true, a: fromX, b: fromY });
    x = fromX;
    y = fromY;
  }
  return steps.reverse();
}

/**
 * The edits that turn `before` into `after`, line by line: the lines between two changes stay
 * as they are, so views keep what they show around them. Within a run of changed lines only
 * the part that differs is replaced.
 */
export function textEdits(before: string, after: string): TextEdit[] {
  const whole = changedRange(before, after);
  if (whole.from === whole.to && whole.insert === '') return [];
  // Whole lines, from the start of the first changed one to the end of the last. A search
  // back from before the text's start would find a line break at its first character.
  const start = whole.from === 0 ? 0 : before.lastIndexOf('\n', whole.from - 1) + 1;
  const lineEnd = before.indexOf('\n', whole.to);
  const end = lineEnd < 0 ? before.length : lineEnd + 1;
  const grown = after.length - before.length;
  const removed = linesOf(before.slice(start, end));
  const added = linesOf(after.slice(start, end + grown));
  const ids = new Map<string, number>();
  const idOf = (line: string) => {
    let id = ids.get(line);
    if (id === undefined) {
      id = ids.size;
      ids.set(line, id);
    }
    return id;
  };
  const steps = lineSteps(removed.map(idOf), added.map(idOf), MATCHED_EDIT_LINES);
  if (!steps) return [whole];
  const offsets = (lines: readonly string[]) => {
    const at = [start];
    for (const line of lines) at.push(at[at.length - 1] + line.length);
    return at;
  };
  const inBefore = offsets(removed);
  const inAfter = offsets(added);
  const edits: TextEdit[] = [];
  for (let i = 0; i < steps.length;) {
    const first = steps[i];
    let a = first.a;
    let b = first.b;
    for (; i < steps.length && steps[i].a === a && steps[i].b === b; i++) {
      if (steps[i].removed) a += 1;
      else b += 1;
    }
    const from = inBefore[first.a];
    const part = changedRange(before.slice(from, inBefore[a]), after.slice(inAfter[first.b], inAfter[b]));
    edits.push({ from: from + part.from, to: from + part.to, insert: part.insert });
  }
  return edits;
}

let revisionCounter = 0;

/**
 * The next value of the one revision counter of the UI. Revisions are unique across
 * documents and only grow, so a view can tell an outside replacement from its own typing.
 */
export function nextRevision(): number {
  revisionCounter += 1;
  return revisionCounter;
}
