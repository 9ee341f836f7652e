import { SliceClock } from '../tasks/slices';

export const MATCH_LIMIT = 10_000;
const CHECK_EVERY = 1024;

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

/**
 * The nodes `matches` accepts, in id order, up to the limit. Works in slices that yield to the
 * event loop; answers null once `cancelled` says so.
 */
export async function searchNodes(count: number, matches: (id: number) => boolean, env: SearchEnvironment, cancelled: () => boolean): Promise<SearchResult | null> {
  const found: number[] = [];
  const slice = new SliceClock(env.now);
  for (let id = 0; id < count; id++) {
    if (cancelled()) return null;
    if (id % CHECK_EVERY === CHECK_EVERY - 1 && slice.spent) {
      await env.pause();
      if (cancelled()) return null;
      slice.restart();
    }
    if (matches(id)) {
      found.push(id);
      if (found.length >= MATCH_LIMIT) return { matches: found, capped: true };
    }
  }
  return { matches: found, capped: false };
}

/** The counter beside the search box. */
export function matchCounter(
  running: boolean,
  current: number,
  result: (Pick<SearchResult, 'capped'> & { matches: readonly unknown[] }) | null,
  locale?: string,
): string {
  if (running) return '…';
  if (!result || result.matches.length === 0) return 'No matches';
  const total = result.capped ? `${MATCH_LIMIT.toLocaleString(locale)}+` : String(result.matches.length);
  return `${current + 1} of ${total}`;
}
