import { SliceClock } from '../../tasks/slices';
import type { TextSlices } from '../../text/piece-text';
import { MATCH_LIMIT, matchCounter, type SearchEnvironment } from '../tree-search';

/** What a key that reached the window asks of find; the shell, which owns the keys, decides. */
export type FindKeys = (event: KeyboardEvent, open: boolean, inBar: boolean) => 'next' | 'previous' | null;

/** Typing waits this long for the next key before searching. */
export const TEXT_FIND_DELAY_MS = 200;

/** Characters searched at a time; a slice of the page's time holds a few of them. */
export const FIND_CHUNK_CHARS = 1 << 20;

/** Where the query occurs in the text: parallel lists of starts and ends, in text order. */
export interface TextMatches {
  starts: number[];
  ends: number[];
  /** The search stopped at the limit; more matches may exist. */
  capped: boolean;
}

function escaped(query: string): string {
  // Only the syntax characters: escaping any other one is an error in a Unicode pattern.
  return query.replace(/[\\^$.*+?()[\]{}|/]/g, '\\$&');
}

/**
 * Every place the query occurs, ignoring case letter by letter (so a match is the same
 * wherever the text is cut), not overlapping, up to the limit. The text is read a chunk at a
 * time, never joined whole, and the page gets a turn between slices; null once `cancelled`.
 */
export async function findInText(
  text: TextSlices,
  query: string,
  env: SearchEnvironment,
  cancelled: () => boolean,
  chunkChars = FIND_CHUNK_CHARS,
): Promise<TextMatches | null> {
  const matches: TextMatches = { starts: [], ends: [], capped: false };
  if (query === '') return matches;
  const pattern = new RegExp(escaped(query), 'giu');
  // A match that starts in a chunk may end in the next one.
  const overlap = query.length * 2;
  let next = 0;
  const slice = new SliceClock(env.now);
  for (let from = 0; from < text.length; from += chunkChars) {
    if (slice.spent) {
      await env.pause();
      slice.restart();
    }
    if (cancelled()) return null;
    const chunk = text.slice(from, Math.min(text.length, from + chunkChars + overlap));
    pattern.lastIndex = Math.max(0, next - from);
    for (let found = pattern.exec(chunk); found && found.index < chunkChars; found = pattern.exec(chunk)) {
      const start = from + found.index;
      next = start + found[0].length;
      matches.starts.push(start);
      matches.ends.push(next);
      if (matches.starts.length >= MATCH_LIMIT) return { ...matches, capped: true };
      if (found[0].length === 0) pattern.lastIndex++;
    }
  }
  return matches;
}

export interface TextFindEnvironment extends SearchEnvironment {
  /** Marks the match and brings it into view. */
  show(from: number, to: number): void;
  /** Runs the function after the delay; answers a cancel. */
  later(ms: number, run: () => void): () => void;
  locale?: string;
}

/**
 * Find over a plain text: the query, its matches and the current one. New text (a file that
 * grew) is searched again, staying at the match the user was at; a new query or new text
 * cancels a search under way.
 */
export class TextFind {
  query = $state('');
  running = $state(false);
  result = $state.raw<TextMatches | null>(null);
  current = $state(0);

  #text: TextSlices = '';
  #run = 0;
  #cancelStart: (() => void) | null = null;

  constructor(private readonly env: TextFindEnvironment) {}

  get counter(): string {
    return this.query === ''
      ? ''
      : matchCounter(this.running, this.current, this.result ? { matches: this.result.starts, capped: this.result.capped } : null, this.env.locale);
  }

  /** The text to search; while a query is set it is searched again at once. */
  setText(text: TextSlices): void {
    this.#text = text;
    if (this.query === '') return;
    const at = this.result?.starts[this.current] ?? 0;
    this.#start(0, at, false);
  }

  /** The query as typed; the search starts after a pause, or at once when `immediate`. */
  search(query: string, immediate = false): void {
    this.query = query;
    this.current = 0;
    this.#start(immediate ? 0 : TEXT_FIND_DELAY_MS, 0, true);
  }

  /** Stops a search under way; the query and the matches stay for the next opening. */
  stop(): void {
    this.#cancel();
    this.running = false;
  }

  next(): void {
    this.#step(1);
  }

  previous(): void {
    this.#step(-1);
  }

  #step(by: number): void {
    const count = this.result?.starts.length ?? 0;
    if (count === 0 || this.running) return;
    this.current = (this.current + by + count) % count;
    this.#showCurrent();
  }

  #showCurrent(): void {
    const result = this.result;
    if (!result || result.starts.length === 0) return;
    this.env.show(result.starts[this.current], result.ends[this.current]);
  }

  #cancel(): void {
    this.#run++;
    this.#cancelStart?.();
    this.#cancelStart = null;
  }

  /** Searches; the current match becomes the first one at or after `from`, shown when `reveal`. */
  #start(delay: number, from: number, reveal: boolean): void {
    this.#cancel();
    if (this.query === '') {
      this.running = false;
      this.result = null;
      return;
    }
    this.running = true;
    const run = this.#run;
    const text = this.#text;
    const query = this.query;
    const begin = () => {
      this.#cancelStart = null;
      void findInText(text, query, this.env, () => run !== this.#run).then((result) => {
        if (!result || run !== this.#run) return;
        this.running = false;
        this.result = result;
        const at = result.starts.findIndex((start) => start >= from);
        this.current = at < 0 ? 0 : at;
        if (reveal) this.#showCurrent();
      });
    };
    if (delay === 0) begin();
    else this.#cancelStart = this.env.later(delay, begin);
  }
}
