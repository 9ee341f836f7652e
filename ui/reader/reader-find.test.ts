import { describe, expect, test } from 'vitest';
import type { FindSource } from './find-source';
import { articleFindSource } from './find-source';
import type { MatchPainter } from './match-painter';
import { searchedTextNodes, unsearched } from './searched-text';
import { ReaderFind, type ReaderFindEnvironment } from './reader-find.svelte';

/** A painter that keeps what it was last asked to show. */
class RecordingPainter implements MatchPainter {
  all: string[] = [];
  current: string | null = null;
  paint(all: readonly Range[], current: Range | null): void {
    this.all = all.map(String);
    this.current = current ? String(current) : null;
  }
  clear(): void {
    this.all = [];
    this.current = null;
  }
}

/** Blocks of which only the first `placed` are in the page; the rest are placed on request. */
class PartlyPlaced implements FindSource {
  placedNow = new Set<number>();
  elements: HTMLElement[];
  constructor(
    private readonly html: string[],
    placed: number,
  ) {
    this.elements = html.map((markup) => {
      const element = document.createElement('div');
      element.innerHTML = markup;
      return element;
    });
    for (let i = 0; i < placed; i++) this.placedNow.add(i);
  }
  get blockCount() {
    return this.html.length;
  }
  blockText(index: number) {
    return this.elements[index].textContent ?? '';
  }
  placeBlock(index: number) {
    this.placedNow.add(index);
    return Promise.resolve([this.elements[index]]);
  }
  placedNodes(index: number) {
    return this.placedNow.has(index) ? [this.elements[index]] : null;
  }
  textNodes(nodes: readonly Node[]) {
    return searchedTextNodes(nodes, unsearched(true));
  }
}

function setUp(source: FindSource) {
  const painter = new RecordingPainter();
  const revealed: string[] = [];
  let pauses = 0;
  let clock = 0;
  const env: ReaderFindEnvironment = {
    // Each reading of the clock is a long stretch of work, so the search pauses between blocks.
    now: () => (clock += 20),
    pause: () => {
      pauses++;
      return Promise.resolve();
    },
    painter,
    reveal: (range) => revealed.push(String(range)),
    later: (_ms, run) => {
      queueMicrotask(run);
      return () => {};
    },
    locale: 'en',
  };
  const find = new ReaderFind(env);
  find.setSource(source);
  find.show();
  return { find, painter, revealed, pauses: () => pauses };
}

// The fake pauses and delays are microtasks: a task later, the search is done.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function article(html: string): HTMLElement {
  const element = document.createElement('article');
  element.innerHTML = html;
  return element;
}

describe('find in the reader', () => {
  test.each([
    { name: 'ignores case', html: '<p>Alpha ALPHA alpha</p>', query: 'alpha', counter: '1 of 3', painted: ['Alpha', 'ALPHA', 'alpha'] },
    {
      name: 'matches across inline elements',
      html: '<p>a <strong>bo</strong><em>ld</em> word</p><p>bold</p>',
      query: 'BOLD',
      counter: '1 of 2',
      painted: ['bold', 'bold'],
    },
    { name: 'reads the rendered text, not the source', html: '<p><a href="x">link</a> **', query: 'x', counter: 'No matches', painted: [] },
    { name: 'keeps offsets past characters whose lower case is longer', html: '<p>İstanbul is far</p>', query: 'far', counter: '1 of 1', painted: ['far'] },
  ])('$name', async ({ html, query, counter, painted }) => {
    const { find, painter } = setUp(articleFindSource(article(html)));
    find.search(query, true);
    await settle();
    expect(find.counter).toBe(counter);
    expect(painter.all).toEqual(painted);
  });

  test('reaches a match in a block that is not placed, placing it first', async () => {
    const source = new PartlyPlaced(['<p>needle one</p>', '<p>nothing</p>', '<p>the <b>nee</b>dle two</p>'], 2);
    const { find, painter, revealed } = setUp(source);
    find.search('needle', true);
    await settle();
    expect(find.counter).toBe('1 of 2');
    expect(painter.all).toEqual(['needle']);
    await find.next();
    expect(source.placedNow.has(2)).toBe(true);
    expect(find.counter).toBe('2 of 2');
    expect(revealed).toEqual(['needle', 'needle']);
    expect(painter.current).toBe('needle');
    expect(painter.all).toEqual(['needle', 'needle']);
  });

  test('a new query cancels the search under way, which yields between slices', async () => {
    const blocks = Array.from({ length: 50 }, (_, i) => `<p>old ${i} new</p>`);
    const { find, pauses, revealed } = setUp(articleFindSource(article(blocks.join(''))));
    find.search('old', true);
    await Promise.resolve();
    find.search('new', true);
    await settle();
    // The clock says every block is a slice's worth: the second search pauses once per block,
    // and the first one stopped at its next pause instead of running on beside it.
    expect(pauses()).toBeGreaterThanOrEqual(50);
    expect(pauses()).toBeLessThan(55);
    expect(find.counter).toBe('1 of 50');
    expect(revealed).toEqual(['new']);
  });

  test('new content cancels the search under way and searches it instead', async () => {
    const element = article(Array.from({ length: 50 }, () => '<p>word</p>').join(''));
    const { find, revealed } = setUp(articleFindSource(element));
    find.search('word', true);
    await Promise.resolve();
    element.innerHTML = '<p>word word</p>';
    find.contentChanged();
    await settle();
    expect(find.counter).toBe('1 of 2');
    expect(revealed).toHaveLength(1);
  });

  test('the bar opened without a query reads the text ahead, once per block, and the search finds it read', async () => {
    const element = article(Array.from({ length: 30 }, (_, i) => `<p>block ${i}</p>`).join(''));
    const reads: number[] = [];
    const source = articleFindSource(element);
    const { find } = setUp({ ...source, blockCount: source.blockCount, blockText: (index) => (reads.push(index), source.blockText(index)) });
    await settle();
    expect(reads).toEqual(Array.from({ length: 30 }, (_, i) => i));
    find.search('BLOCK 2', true);
    await settle();
    expect(find.counter).toBe('1 of 11');
    expect(reads).toHaveLength(30);
  });

  test('stops at the limit and says so', async () => {
    const { find } = setUp(articleFindSource(article(`<p>${'ab '.repeat(10_001)}</p>`)));
    find.search('ab', true);
    await settle();
    expect(find.counter).toBe('1 of 10,000+');
  });

  test('moves cyclically and wraps', async () => {
    const { find, painter } = setUp(articleFindSource(article('<p>x1</p><p>X2</p>')));
    find.search('x', true);
    await settle();
    await find.previous();
    expect(find.counter).toBe('2 of 2');
    await find.next();
    expect(find.counter).toBe('1 of 2');
    expect(painter.current).toBe('x');
  });
});
