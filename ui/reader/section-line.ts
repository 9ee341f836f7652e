/** Scroll positions within this many px of each other count as the same. */
const SLACK_PX = 1;

/** A scroll container's position and sizes, in px. */
export interface ScrollBox {
  scrollTop: number;
  clientHeight: number;
  scrollHeight: number;
}

/** A jump to a heading: where it scrolls the view to, the heading's line, and how it is going. */
export interface HeadingJump {
  top: number;
  line: number;
  /** How far the view was from `top` when last seen. */
  distance: number;
  arrived: boolean;
}

/** Whether the view can scroll no further down. */
export function atScrollEnd(box: ScrollBox): boolean {
  return box.scrollHeight > box.clientHeight && box.scrollTop + box.clientHeight >= box.scrollHeight - SLACK_PX;
}

/** A jump to a heading at content offset `top`, as the view can take it: never past the end. */
export function headingJump(box: ScrollBox, top: number, line: number): HeadingJump {
  const target = Math.max(0, Math.min(top, box.scrollHeight - box.clientHeight));
  return { top: target, line, distance: Math.abs(box.scrollTop - target), arrived: false };
}

/**
 * The jump as the view now stands: kept while the view closes in on where it went, and while
 * it stays there; dropped once the view moves off, or away before it got there.
 */
export function followJump(jump: HeadingJump | null, scrollTop: number): HeadingJump | null {
  if (!jump) return null;
  const distance = Math.abs(scrollTop - jump.top);
  if (distance <= SLACK_PX) return { ...jump, distance, arrived: true };
  if (jump.arrived || distance > jump.distance + SLACK_PX) return null;
  return { ...jump, distance };
}

/**
 * The line the current section is read at. Mostly the reading line. At the end of the
 * document the last headings can't scroll up to the reading mark, so the line at the bottom
 * of the view counts: the last heading on screen is the one reached. Where a jump put the
 * view, though, the heading it went to, which may be one of several on screen there.
 */
export function sectionLine(box: ScrollBox, jump: HeadingJump | null, readingLine: number, bottomLine: () => number): number {
  if (jump?.arrived) return jump.line;
  return atScrollEnd(box) ? bottomLine() : readingLine;
}
