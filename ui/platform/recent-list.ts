import { folderOf } from './paths';
import type { RecentListing } from './types';

export const RECENT_KEY = 'nivra.recent.desktop.v1';
export const RECENT_LIMIT = 12;

/** A recent file as it is stored. */
export interface RecentEntry {
  id: string;
  name: string;
  path: string;
  openedAt: number;
}

/** The part of local storage the list uses; null where storage is unavailable. */
export type RecentStorage = Pick<Storage, 'getItem' | 'setItem'> | null;

function isEntry(value: unknown): value is RecentEntry {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Record<string, unknown>;
  return typeof entry.path === 'string' && typeof entry.id === 'string' && typeof entry.openedAt === 'number';
}

/** The recent files kept in local storage across runs; only the newest twelve are ever stored. */
export class RecentList {
  constructor(
    private readonly storage: RecentStorage,
    private readonly now: () => number = Date.now,
  ) {}

  load(): RecentEntry[] {
    try {
      const parsed: unknown = JSON.parse(this.storage?.getItem(RECENT_KEY) ?? '[]');
      return Array.isArray(parsed) ? parsed.filter(isEntry) : [];
    } catch {
      return [];
    }
  }

  list(): RecentListing[] {
    return this.load()
      .sort((a, b) => b.openedAt - a.openedAt)
      .map((entry) => ({ id: entry.id, name: entry.name, openedAt: entry.openedAt, location: folderOf(entry.path) }));
  }

  find(id: string): RecentEntry | undefined {
    return this.load().find((entry) => entry.id === id);
  }

  add(id: string, name: string, path: string): void {
    const others = this.load().filter((entry) => entry.id !== id);
    this.store([{ id, name, path, openedAt: this.now() }, ...others]);
  }

  remove(id: string): void {
    this.store(this.load().filter((entry) => entry.id !== id));
  }

  private store(entries: RecentEntry[]): void {
    try {
      this.storage?.setItem(RECENT_KEY, JSON.stringify(entries.slice(0, RECENT_LIMIT)));
    } catch {
      // A full or refused storage only costs the list its latest change.
    }
  }
}
