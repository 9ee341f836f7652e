import { keyName } from './key-name';
import type { JsonIndex } from './json-index';
import { JsonKind } from './tree';

export const MATCH_LIMIT = 10_000;
const CHECK_EVERY = 1024;
const SLICE_MS = 12;

export interface SearchEnvironment {
  now(): number;
  /** Resolves after the event loop has had a turn. */
  pause(): Promise<void>;
}

export interface SearchResult {
  matches: number[];
  /** The search stopped at the limit; more matches may exist. */
  capped: boolean;
}

function scalarText(index: JsonIndex, id: number): string {
  const { tree, text } = index;
  if (tree.type[id] === JsonKind.String) return keyName(text, tree.start[id], tree.end[id]);
  return text.slice(tree.start[id], tree.end[id]);
}

/**
 * Nodes whose key or scalar value contains the query, case-insensitively, in document order.
 * Works in slices that yield to the event loop; answers null once `cancelled` says so.
 */
export async function searchJson(
  index: JsonIndex,
  query: string,
  env: SearchEnvironment,
  cancelled: () => boolean,
): Promise<SearchResult | null> {
  const { tree, text } = index;
  const needle = query.toLowerCase();
  const matches: number[] = [];
  let sliceStart = env.now();
  for (let id = 0; id < tree.count; id++) {
    if (cancelled()) return null;
    if (id % CHECK_EVERY === CHECK_EVERY - 1 && env.now() - sliceStart > SLICE_MS) {
      await env.pause();
      if (cancelled()) return null;
      sliceStart = env.now();
    }
    const keyStart = tree.keyStart[id];
    const keyHit = keyStart >= 0 && keyName(text, keyStart, tree.keyEnd[id]).toLowerCase().includes(needle);
    const scalar = tree.type[id] !== JsonKind.Object && tree.type[id] !== JsonKind.Array;
    if (keyHit || (scalar && scalarText(index, id).toLowerCase().includes(needle))) {
      matches.push(id);
      if (matches.length >= MATCH_LIMIT) return { matches, capped: true };
    }
  }
  return { matches, capped: false };
}

/** The counter beside the search box. */
export function matchCounter(running: boolean, current: number, result: SearchResult | null, locale?: string): string {
  if (running) return '…';
  if (!result || result.matches.length === 0) return 'No matches';
  const total = result.capped ? `${MATCH_LIMIT.toLocaleString(locale)}+` : String(result.matches.length);
  return `${current + 1} of ${total}`;
}
