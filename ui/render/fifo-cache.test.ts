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
