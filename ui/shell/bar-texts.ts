import type { OutlineEntry } from '../render/render-result';
import type { SectionMark } from './reading-position.svelte';

const entriesById = new WeakMap<readonly OutlineEntry[], Map<string, OutlineEntry>>();

function entryOfId(outline: readonly OutlineEntry[], id: string): OutlineEntry | undefined {
  let byId = entriesById.get(outline);
  if (!byId) entriesById.set(outline, (byId = new Map(outline.map((entry) => [entry.id, entry]))));
  return byId.get(id);
}

/**
 * The section the reader is in. At a line: the last entry starting at or above it, the first
 * of a line winning. Within a tree's node: the entry of the node or of its nearest ancestor
 * that the outline lists, so that a node the outline leaves out is in no listed sibling's section.
 */
export function currentSection(outline: readonly OutlineEntry[], mark: SectionMark): OutlineEntry | null {
  if ('within' in mark) {
    for (const id of mark.within) {
      const entry = entryOfId(outline, id);
      if (entry) return entry;
    }
    return null;
  }
  let found: OutlineEntry | null = null;
  for (const entry of outline) {
    if (entry.line > mark.line + 0.001) break;
    if (!found || entry.line > found.line) found = entry;
  }
  return found;
}

/** How long ago a recent file was opened, as the start screen lists it. */
export function ageText(elapsedMs: number, openedAt: number): string {
  if (elapsedMs < 60_000) return 'just now';
  if (elapsedMs < 3_600_000) return `${Math.round(elapsedMs / 60_000)} min ago`;
  if (elapsedMs < 86_400_000) return `${Math.round(elapsedMs / 3_600_000)} h ago`;
  if (elapsedMs < 7 * 86_400_000) return `${Math.round(elapsedMs / 86_400_000)} d ago`;
  return new Date(openedAt).toLocaleDateString(undefined, { dateStyle: 'short' });
}

/** The remote-content banner's one paragraph for the number of items held back. */
export function remoteBannerText(count: number): string {
  return count === 1
    ? 'An image from the internet is hidden. Loading it lets that website know you opened this document.'
    : `${count} images from the internet are hidden. Loading them lets those websites know you opened this document.`;
}
