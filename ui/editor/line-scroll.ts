import { EditorView } from '@codemirror/view';
import { scrollBehavior } from '../platform/motion';

export interface ScrollOptions {
  /** Glide there and stop a little above the line, so the eye finds it. */
  smooth?: boolean;
  /** Put the cursor at the line's start and focus the editor first. */
  focus?: boolean;
}

const SMOOTH_MARGIN = 16;

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/**
 * The source line at the top of the visible area, zero-based, with the part of it that is
 * scrolled out of view as the fraction: halfway down the third line reads 2.5.
 */
export function topLine(view: EditorView): number {
  const height = Math.max(0, view.scrollDOM.getBoundingClientRect().top - view.documentTop);
  const block = view.lineBlockAtHeight(height);
  const line = view.state.doc.lineAt(block.from).number;
  const fraction = block.height > 0 ? clamp((height - block.top) / block.height, 0, 1) : 0;
  return line - 1 + fraction;
}

/** Brings the zero-based, possibly fractional source line to the top of the visible area. */
export function scrollToLine(view: EditorView, line: number, options: ScrollOptions = {}): void {
  const doc = view.state.doc;
  const wanted = Number.isFinite(line) ? Math.max(0, line) : 0;
  const index = Math.min(Math.floor(wanted), doc.lines - 1);
  const fraction = index === Math.floor(wanted) ? wanted - index : 0;
  const start = doc.line(index + 1).from;
  if (options.focus) {
    view.dispatch({ selection: { anchor: start } });
    view.focus();
  }
  const block = view.lineBlockAt(start);
  if (!options.smooth) {
    // The editor lays the target out before it scrolls, so far-away lines land exactly;
    // a pixel offset computed now would rest on estimated heights of unmeasured lines.
    // The negative margin moves the fraction of the line above the top edge.
    const yMargin = fraction > 0 ? -fraction * block.height : 0;
    view.dispatch({ effects: EditorView.scrollIntoView(start, { y: 'start', yMargin }) });
    // The editor brings the line's first character to the edge, and that sits below the top
    // of the line's box by half its leading: once the line is laid out, align the box itself.
    requestAnimationFrame(() => alignLineTop(view, start, fraction));
    return;
  }
  const scroller = view.scrollDOM;
  const documentOffset = view.documentTop - scroller.getBoundingClientRect().top + scroller.scrollTop;
  const margin = options.smooth ? SMOOTH_MARGIN : 0;
  const top = Math.max(0, documentOffset + block.top + fraction * block.height - margin);
  scroller.scrollTo({ top, behavior: scrollBehavior(options.smooth ?? false) });
}

function alignLineTop(view: EditorView, start: number, fraction: number): void {
  if (!view.dom.isConnected || start > view.state.doc.length) return;
  const block = view.lineBlockAt(start);
  const shown = view.scrollDOM.getBoundingClientRect().top - view.documentTop;
  const offset = block.top + fraction * block.height - shown;
  if (Math.abs(offset) >= 0.5) view.scrollDOM.scrollTop += offset;
}
