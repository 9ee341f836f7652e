import { beforeEach, describe, expect, test } from 'vitest';
import { RECENT_KEY, RecentList, type RecentStorage } from './recent-list';

class MemoryStorage {
  items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

let storage: MemoryStorage;
let clock: number;
let recent: RecentList;

beforeEach(() => {
  storage = new MemoryStorage();
  clock = 1000;
  recent = new RecentList(storage, () => clock++);
});

const stored = () => JSON.parse(storage.getItem(RECENT_KEY)!);

describe('loading', () => {
  test.each([
    ['nothing stored', null, []],
    ['not JSON', '{oops', []],
    ['not an array', '{"id":"a"}', []],
    ['JSON null', 'null', []],
  ])('%s gives an empty list', (_name, text, expected) => {
    if (text !== null) storage.setItem(RECENT_KEY, text);
    expect(recent.load()).toEqual(expected);
  });

  test('keeps only objects with a string path, a string id and a numeric openedAt', () => {
    const good = { id: 'path:/a.md', name: 'a.md', path: '/a.md', openedAt: 5 };
    storage.setItem(
      RECENT_KEY,
      JSON.stringify([
        good,
        { id: 'x', name: 'x', path: 7, openedAt: 1 },
        { id: 3, name: 'x', path: '/x', openedAt: 1 },
        { id: 'y', name: 'y', path: '/y', openedAt: '1' },
        null,
        'path',
        [],
      ]),
    );
    expect(recent.load()).toEqual([good]);
  });
});

test('list sorts newest first and shows each file’s folder', () => {
  storage.setItem(
    RECENT_KEY,
    JSON.stringify([
      { id: 'a', name: 'a.md', path: '/docs/a.md', openedAt: 1 },
      { id: 'b', name: 'b.md', path: 'C:\\notes\\b.md', openedAt: 3 },
      { id: 'c', name: 'c.md', path: '/c.md', openedAt: 2 },
    ]),
  );
  expect(recent.list()).toEqual([
    { id: 'b', name: 'b.md', openedAt: 3, location: 'C:\\notes' },
    { id: 'c', name: 'c.md', openedAt: 2, location: '/c.md' },
    { id: 'a', name: 'a.md', openedAt: 1, location: '/docs' },
  ]);
});

test('adding puts the file first, once', () => {
  recent.add('path:/a.md', 'a.md', '/a.md');
  recent.add('path:/b.md', 'b.md', '/b.md');
  recent.add('path:/a.md', 'a.md', '/a.md');
  expect(stored().map((entry: { id: string }) => entry.id)).toEqual(['path:/a.md', 'path:/b.md']);
  expect(stored()[0]).toEqual({ id: 'path:/a.md', name: 'a.md', path: '/a.md', openedAt: 1002 });
});

test('only the twelve newest entries are stored', () => {
  for (let i = 0; i < 15; i++) recent.add(`path:/${i}.md`, `${i}.md`, `/${i}.md`);
  expect(stored()).toHaveLength(12);
  expect(stored()[0].id).toBe('path:/14.md');
  expect(stored()[11].id).toBe('path:/3.md');
});

test('removing drops the entry', () => {
  recent.add('a', 'a.md', '/a.md');
  recent.add('b', 'b.md', '/b.md');
  recent.remove('a');
  expect(recent.find('a')).toBeUndefined();
  expect(recent.find('b')?.path).toBe('/b.md');
});

test('storage that refuses writes or reads is tolerated', () => {
  const refusing: RecentStorage = {
    getItem: () => {
      throw new Error('denied');
    },
    setItem: () => {
      throw new Error('full');
    },
  };
  const list = new RecentList(refusing);
  expect(() => list.add('a', 'a.md', '/a.md')).not.toThrow();
  expect(list.list()).toEqual([]);
  expect(new RecentList(null).list()).toEqual([]);
});
