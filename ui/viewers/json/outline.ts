import type { OutlineEntry } from '../../render/render-result';
import type { OutlineNote } from '../outline-note';
import { isArrayItem, isContainer, nodeKey, nodeLine, type JsonIndex } from './json-index';
import type { JsonSummary } from './summary';

const OUTLINE_LIMIT = 500;
const MEMBERS_PER_ENTRY = 50;
const ID_PREFIX = 'json-';

/** The outline id that stands for a node. */
export function jsonOutlineId(id: number): string {
  return `${ID_PREFIX}${id}`;
}

function entry(index: JsonIndex, id: number, level: number): OutlineEntry {
  const text = isArrayItem(index.tree, id) ? `[${index.position[id]}]` : (nodeKey(index, id) ?? '');
  return { id: jsonOutlineId(id), text, level, line: nodeLine(index, id), pseudo: false };
}

/**
 * The root's members, each followed by some of its own, within one budget of entries: the
 * top level is listed first so that a huge nested member can't crowd out its siblings.
 */
export function jsonOutline(index: JsonIndex): OutlineEntry[] {
  const { tree } = index;
  if (tree.count === 0 || !isContainer(tree, 0)) return [];
  const top: number[] = [];
  for (let id = tree.firstChild[0]; id >= 0 && top.length < OUTLINE_LIMIT; id = tree.nextSibling[id]) top.push(id);
  let budget = OUTLINE_LIMIT - top.length;
  const entries: OutlineEntry[] = [];
  for (const id of top) {
    entries.push(entry(index, id, 1));
    let taken = 0;
    for (let child = tree.firstChild[id]; child >= 0 && budget > 0 && taken < MEMBERS_PER_ENTRY; child = tree.nextSibling[child]) {
      entries.push(entry(index, child, 2));
      taken++;
      budget--;
    }
  }
  return entries;
}

/** The node an outline id names, or null when it names none of this tree. */
export function nodeOfOutlineId(index: JsonIndex, outlineId: string): number | null {
  const match = /^json-(\d+)$/.exec(outlineId);
  if (!match) return null;
  const id = Number(match[1]);
  return id < index.tree.count ? id : null;
}

/** What an empty JSON outline says, from the document's summary (null before the first parse). */
export function jsonOutlineNote(summary: Pick<JsonSummary, 'valid'> | null): OutlineNote {
  return summary && !summary.valid
    ? ['No contents while the JSON is invalid.', 'Once it is valid, the contents list the members of its top-level object or array.']
    : ['No members to list.', 'The contents list the members of the top-level object or array.'];
}
