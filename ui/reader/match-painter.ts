/** Shows the matches over the article without changing its HTML. */
export interface MatchPainter {
  paint(all: readonly Range[], current: Range | null): void;
  clear(): void;
}

const ALL = 'reader-find';
const CURRENT = 'reader-find-current';

/** Whether the engine paints custom highlights (`::highlight()`). */
export function hasHighlights(): boolean {
  return typeof CSS !== 'undefined' && 'highlights' in CSS && typeof Highlight === 'function';
}

export function highlightPainter(): MatchPainter {
  return {
    paint(all, current) {
      CSS.highlights.set(ALL, new Highlight(...all));
      if (current) CSS.highlights.set(CURRENT, new Highlight(current));
      else CSS.highlights.delete(CURRENT);
    },
    clear() {
      CSS.highlights.delete(ALL);
      CSS.highlights.delete(CURRENT);
    },
  };
}

/**
 * Boxes laid over the matches in a layer beside the article, for engines without custom
 * highlights; the layer scrolls with the content.
 */
export function boxPainter(scroller: HTMLElement): MatchPainter {
  let layer: HTMLDivElement | null = null;
  return {
    paint(all, current) {
      layer?.remove();
      layer = scroller.ownerDocument.createElement('div');
      layer.className = 'find-boxes';
      layer.setAttribute('aria-hidden', 'true');
      const origin = scroller.getBoundingClientRect();
      const left = scroller.scrollLeft - origin.left;
      const top = scroller.scrollTop - origin.top;
      for (const range of all) {
        for (const rect of range.getClientRects()) {
          const box = scroller.ownerDocument.createElement('div');
          box.className = range === current ? 'find-box current' : 'find-box';
          box.style.cssText = `left:${rect.left + left}px;top:${rect.top + top}px;width:${rect.width}px;height:${rect.height}px`;
          layer.append(box);
        }
      }
      scroller.append(layer);
    },
    clear() {
      layer?.remove();
      layer = null;
    },
  };
}
