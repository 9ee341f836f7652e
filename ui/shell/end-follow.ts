import type { Document } from '../model/document.svelte';
import type { Notices } from './notices.svelte';

/** How long after the user's last wheel turn, key press or scrollbar grab a scroll counts as theirs. */
export const STEERING_MS = 1000;
/** A pane this close to its end is at its end: layout rounds its offsets. */
const END_SLACK_PX = 2;

/** The panes' scrollers that follow: the reader or the view in its place, and the editor. */
export const FOLLOWING_SCROLLERS =
  '.reader-pane .reader-scroll, .reader-pane .large-text .scroller, .reader-pane .tree, .reader-pane .cm-scroller, .editor-pane .cm-scroller';

/** Turns following on or off for the document and says so. */
export function setFollowing(doc: Document, on: boolean, notices: Pick<Notices, 'toast'>): void {
  if (doc.following === on) return;
  doc.following = on;
  notices.toast(on ? `Following the end of “${doc.name}”.` : `Stopped following the end of “${doc.name}”.`, 'info', 2200);
}

function atEnd(scroller: Element): boolean {
  return scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - END_SLACK_PX;
}

function toEnd(scroller: Element): void {
  if (!atEnd(scroller)) scroller.scrollTop = scroller.scrollHeight;
}

/**
 * Keeps the followed panes at their end as what they show grows, and tells a scroll the user
 * made from one the program made: a pane the user moves up ends following. The user is
 * steering for a moment after they turn the wheel, press a key or grab a scrollbar in the
 * panes; a scroll up then is theirs, while the placing and anchoring the views do on their
 * own never moves them up unasked.
 */
export class EndFollow {
  readonly #now: () => number;
  readonly #stop: () => void;
  #steeringUntil = 0;
  #pointerHeld = false;
  readonly #lastTop = new WeakMap<Element, number>();

  constructor(now: () => number, stop: () => void) {
    this.#now = now;
    this.#stop = stop;
  }

  /** Brings the scrollers to their end now and whenever their content changes size; answers the function that lets go. */
  follow(scrollers: readonly Element[]): () => void {
    const observer = new ResizeObserver(() => scrollers.forEach(toEnd));
    for (const scroller of scrollers) {
      observer.observe(scroller);
      for (const child of scroller.children) observer.observe(child);
      toEnd(scroller);
    }
    return () => observer.disconnect();
  }

  /** A wheel, key, touch or pointer event inside the panes. */
  input(event: Event): void {
    switch (event.type) {
      case 'pointerdown':
        // Only a press on a scroller itself grabs its scrollbar; one on its content may be a click in the text.
        this.#pointerHeld = event.target instanceof Element && event.target.matches(FOLLOWING_SCROLLERS);
        break;
      case 'pointerup':
      case 'pointercancel':
        if (this.#pointerHeld) this.#steeringUntil = this.#now() + STEERING_MS;
        this.#pointerHeld = false;
        break;
      default:
        this.#steeringUntil = this.#now() + STEERING_MS;
    }
  }

  /** A scroll event of any element inside the panes. */
  scrolled(target: Element, following: boolean): void {
    if (!target.matches(FOLLOWING_SCROLLERS)) return;
    const top = target.scrollTop;
    const last = this.#lastTop.get(target);
    this.#lastTop.set(target, top);
    if (!following || last === undefined || top >= last) return;
    if (this.#pointerHeld || this.#now() < this.#steeringUntil) this.#stop();
  }
}
