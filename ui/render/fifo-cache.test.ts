import { describe, expect, it } from 'vitest';
import { FifoCache } from './fifo-cache';

describe('FifoCache', () => {
  it('joins kind and content with a NUL so no kind can run into its content', () => {
    expect(FifoCache.key('js', 'x')).toBe('js\u0000x');
    expect(FifoCache.key('j', 'sx')).not.toBe(FifoCache.key('js', 'x'));
  });

  it('evicts the entry stored first even when it was read a moment ago', () => {
    const cache = new FifoCache<number>(3);
    cache.set('a', 1);
    cache.set('b', 2);
    cache.set('c', 3);
    expect(cache.get('a')).toBe(1);
    cache.set('d', 4);
    expect([cache.get('a'), cache.get('b'), cache.get('c'), cache.get('d')]).toEqual([undefined, 2, 3, 4]);
    expect(cache.size).toBe(3);
  });

  it('replacing a stored entry keeps its place and evicts nothing', () => {
    const cache = new FifoCache<number>(2);
    cache.set('a', 1);
    cache.set('b', 2);
    cache.set('a', 10);
    expect([cache.get('a'), cache.get('b')]).toEqual([10, 2]);
    cache.set('c', 3);
    expect([cache.get('a'), cache.get('b'), cache.get('c')]).toEqual([undefined, 2, 3]);
  });
});

describe('FifoCache owners', () => {
  it.each([
    { what: 'an entry stored by a closed owner goes', open: ['doc-2'], kept: ['b'] },
    { what: 'an entry read by an open owner stays though a closed one stored it', open: ['doc-3'], kept: ['c'] },
    { what: 'every owner open keeps every owned entry', open: ['doc-1', 'doc-2', 'doc-3'], kept: ['a', 'b', 'c'] },
    { what: 'no owner open leaves nothing', open: [], kept: [] },
  ])('$what', ({ open, kept }) => {
    const cache = new FifoCache<number>(10);
    cache.set('a', 1, 'doc-1');
    cache.set('b', 2, 'doc-2');
    cache.set('c', 3, 'doc-1');
    cache.get('c', 'doc-3');
    cache.set('unowned', 4);
    cache.keepOwnedBy(new Set(open));
    expect(['a', 'b', 'c', 'unowned'].filter((key) => cache.get(key) !== undefined)).toEqual(kept);
    expect(cache.size).toBe(kept.length);
  });

  it('an entry that aged out leaves no owners behind to keep a later one of the same key', () => {
    const cache = new FifoCache<number>(1);
    cache.set('a', 1, 'doc-1');
    cache.set('b', 2, 'doc-2');
    cache.set('a', 3, 'doc-3');
    cache.keepOwnedBy(new Set(['doc-1']));
    expect(cache.size).toBe(0);
  });
});
