/** Blocks a chunk holds at most before it is split; small enough that rebuilding a chunk's sums costs little. */
export const CHUNK_BLOCKS = 256;

interface Chunk {
  heights: number[];
  /** Where each block starts from the chunk's start, and the chunk's height last. */
  starts: number[];
}

function chunkOf(heights: number[]): Chunk {
  const starts = [0];
  for (const height of heights) starts.push(starts[starts.length - 1] + height);
  return { heights, starts };
}

/**
 * The heights of a document's blocks in order, and where each starts, kept in chunks so that
 * replacing a run of blocks or measuring one costs what the run costs, not what the document
 * does: a new render changes a few blocks of tens of thousands.
 */
export class HeightMap {
  #chunks: Chunk[] = [];
  /** The first block of each chunk and its offset, with the count and total height last; null after a change. */
  #firsts: number[] | null = null;
  #tops: number[] | null = null;

  constructor(heights: readonly number[] = []) {
    this.#chunks = HeightMap.#cut(heights);
  }

  get count(): number {
    this.#index();
    return (this.#firsts as number[])[this.#chunks.length];
  }

  /** The height of every block together. */
  get total(): number {
    this.#index();
    return (this.#tops as number[])[this.#chunks.length];
  }

  get(index: number): number {
    const [chunk, at] = this.#find(index);
    return this.#chunks[chunk]?.heights[at] ?? 0;
  }

  set(index: number, height: number): void {
    const [chunk, at] = this.#find(index);
    const found = this.#chunks[chunk];
    if (!found || at >= found.heights.length || found.heights[at] === height) return;
    found.heights[at] = height;
    this.#chunks[chunk] = chunkOf(found.heights);
    this.#tops = null;
  }

  /** Takes away `removed` blocks from `from` and puts blocks of `heights` in their place. */
  splice(from: number, removed: number, heights: readonly number[]): void {
    if (removed === 0 && heights.length === 0) return;
    const [first, at] = this.#find(from);
    // The chunks the run touches are joined, changed and cut again; the others stay as they are.
    let last = first;
    let joined = this.#chunks[first]?.heights.slice() ?? [];
    let reach = joined.length - at;
    while (reach < removed && last + 1 < this.#chunks.length) {
      last++;
      joined = joined.concat(this.#chunks[last].heights);
      reach += this.#chunks[last].heights.length;
    }
    joined.splice(at, removed, ...heights);
    // A run left short takes in the chunk after it, so that chunks do not crumble over many edits.
    if (joined.length < CHUNK_BLOCKS / 2 && last + 1 < this.#chunks.length) {
      last++;
      joined = joined.concat(this.#chunks[last].heights);
    }
    this.#chunks.splice(first, last - first + 1, ...HeightMap.#cut(joined));
    this.#firsts = null;
    this.#tops = null;
  }

  /** Where a block starts, from the top of the first; the total height past the last. */
  offsetOf(index: number): number {
    this.#index();
    const [chunk, at] = this.#find(index);
    const found = this.#chunks[chunk];
    if (!found) return (this.#tops as number[])[this.#chunks.length];
    return (this.#tops as number[])[chunk] + found.starts[Math.min(at, found.heights.length)];
  }

  /**
   * The last block whose start passes `test` (given where it starts), `none` when none does;
   * `test` must pass for a run of blocks from the first on, and fail after it.
   */
  lastStarting(test: (offset: number) => boolean, none: number): number {
    this.#index();
    const tops = this.#tops as number[];
    const firsts = this.#firsts as number[];
    let low = -1;
    let high = this.#chunks.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (test(tops[middle])) low = middle;
      else high = middle - 1;
    }
    if (low < 0) return none;
    const { starts, heights } = this.#chunks[low];
    let at = 0;
    let end = heights.length - 1;
    while (at < end) {
      const middle = (at + end + 1) >> 1;
      if (test(tops[low] + starts[middle])) at = middle;
      else end = middle - 1;
    }
    return firsts[low] + at;
  }

  // Cut in equal parts, so that no short chunk is left at the end.
  static #cut(heights: readonly number[]): Chunk[] {
    const parts = Math.ceil(heights.length / CHUNK_BLOCKS);
    const chunks: Chunk[] = [];
    for (let part = 0; part < parts; part++) {
      chunks.push(chunkOf(heights.slice(Math.round((part * heights.length) / parts), Math.round(((part + 1) * heights.length) / parts))));
    }
    return chunks;
  }

  #index(): void {
    if (this.#firsts && this.#tops) return;
    const firsts = [0];
    const tops = [0];
    for (const chunk of this.#chunks) {
      firsts.push(firsts[firsts.length - 1] + chunk.heights.length);
      tops.push(tops[tops.length - 1] + chunk.starts[chunk.heights.length]);
    }
    this.#firsts = firsts;
    this.#tops = tops;
  }

  // The chunk holding a block and where in it; past the end, the last chunk's end.
  #find(index: number): [number, number] {
    this.#index();
    const firsts = this.#firsts as number[];
    const count = this.#chunks.length;
    if (count === 0) return [0, 0];
    let low = 0;
    let high = count - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (firsts[middle] <= index) low = middle;
      else high = middle - 1;
    }
    return [low, Math.max(0, index - firsts[low])];
  }
}
