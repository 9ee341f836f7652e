/** Where a pane scrolls to; the editor also takes focus when asked. */
export interface ScrollOptions {
  smooth?: boolean;
  focus?: boolean;
}

/** The line-based operations every scrolling pane offers, so mode switches and split view treat panes alike. */
export interface PaneHandle {
  /** The fractional, zero-based source line at the pane's reading mark. */
  topLine(): number;
  scrollToLine(line: number, options?: ScrollOptions): void;
}

/** The reader, and the structured views standing in its place. */
export interface ReaderPane extends PaneHandle {
  /** Scrolls smoothly to the element with that id and flashes it. */
  scrollToId(id: string): void;
  element(): HTMLElement | null;
  /** Gives the pane the keyboard, without scrolling it. */
  focus(): void;
  /** How far the pane is scrolled, 0..1; 0 when nothing scrolls. */
  progress(): number;
  /** Puts the whole document in the page, for a printout; panes that always hold all of it have none. */
  placeAll?(): void;
}

/** Which pane reported a scroll. */
export type ScrollSource = 'reader' | 'editor';
